// The program: its one application object and the windows around it. The
// entry code runs InitInstance, which is the whole life of the program.
#include "ManagerWindows.h"
#include "TollvaneApp.h"

CTollvaneApp theApp;
CManagerWindows theWindows(theApp);
