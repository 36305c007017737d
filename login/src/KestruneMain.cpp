// The one application object of the program (kept in the executable itself:
// the linker would drop a library object that holds nothing but a global).
#include "LoginApp.h"

CLoginApp theApp;
