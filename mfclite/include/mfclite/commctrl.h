#pragma once
// Common controls: image lists, progress, spin, tooltip, date/time and IP-address controls.
