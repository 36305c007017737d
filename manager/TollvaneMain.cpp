// The program: its one application object. The entry code runs InitInstance,
// which is the whole life of the program.
#include "TollvaneApp.h"

CTollvaneApp theApp;
