#pragma once
// Common dialogs.
#include "afxwin.h"  // windows.h first: commdlg.h needs its types

#include <commdlg.h>

#include "mfclite/commdlg.h"
#include "mfclite/propsheet.h"
