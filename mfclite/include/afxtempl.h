#pragma once
// Collection templates.
#include "afxwin.h"
