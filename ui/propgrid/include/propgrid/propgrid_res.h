#pragma once
// Resource ids of the property grid. Every program that links the grid carries
// its .rc, so its own resources must not reuse these ids.

// The cursor over the divider between labels and values.
#define IDC_OT_DIVIDER 140
