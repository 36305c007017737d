#pragma once
// The class library the programs are written against: windows, dialogs,
// drawing, strings, collections and files.
#include <windows.h>
#include <windowsx.h>

#include "afxres.h"
#include "mfclite/object.h"
#include "mfclite/types.h"
#include "mfclite/str.h"
#include "mfclite/coll.h"
#include "mfclite/file.h"
#include "mfclite/handlemap.h"
#include "mfclite/gdi.h"
#include "mfclite/display.h"
#include "mfclite/menu.h"
#include "mfclite/wnd.h"
#include "mfclite/ctrl.h"
#include "mfclite/dialog.h"
#include "mfclite/frame.h"
#include "mfclite/app.h"
#include "mfclite/doctempl.h"
