#pragma once
// Common dialogs.
#include <commdlg.h>

#include "afxwin.h"
#include "mfclite/commdlg.h"
