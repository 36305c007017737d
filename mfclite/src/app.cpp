#include "mfclite/app.h"

#include "afximpl.h"

static HINSTANCE g_hInstResource = nullptr;

HINSTANCE AfxGetInstanceHandle() { return AfxGetContainingModule(); }

HINSTANCE AfxGetResourceHandle() { return g_hInstResource ? g_hInstResource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hInstResource = hInstResource; }
