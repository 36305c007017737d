#pragma once
// Common controls.
#include <commctrl.h>

#include "afxwin.h"
#include "mfclite/commctrl.h"
