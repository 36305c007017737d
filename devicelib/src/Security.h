// The first generation's password table.
#pragma once

#include <cstdint>

// The first generation keeps a zone's password as an image: each of the 8 bytes (the zero
// padding included) replaced by its entry in this table. The table is a permutation with
// entry 0 = 0, so that distinct passwords keep distinct images and the all-zero image that a
// new layout leaves behind is the image of the empty password. Disks in the field hold images
// made with it: its values never change.
extern const uint8_t kK401PasswordTable[256];
