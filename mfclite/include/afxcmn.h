#pragma once
// Common controls.
#include "afxwin.h"  // windows.h first: commctrl.h needs its types

#include <commctrl.h>

#include "mfclite/commctrl.h"
