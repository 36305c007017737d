#pragma once
// Control bars and the toolbar.
#include "afxcmn.h"
#include "mfclite/bars.h"
