// What the device tests' disks have in common: the flash block of both controller
// generations, and the zone their layouts make the security zone.
#pragma once

constexpr unsigned kBlock = 16384;
constexpr int kSecure = 1;
