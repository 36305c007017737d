#pragma once
// Resource ids of the menu library's tests.
#define IDB_STRIP 300     // three icons 16 x 15, also the toolbar of that id
#define IDB_SINGLE 310    // one icon 16 x 15
#define IDB_SINGLE2 311   // another icon 16 x 15
#define IDB_BIG 312       // 20 x 20
#define IDB_NARROW 313    // 8 x 15, narrower than one icon
#define IDB_MONO 320
#define IDB_C16 321
#define IDB_C256 322
#define IDB_C8USED 323    // 8 bits, five colours used
#define IDB_MISSING 399
#define ID_CMD_A 101
#define ID_CMD_B 102
#define ID_CMD_C 103
#define IDR_NESTED 400    // menu bar with nested popups and a repeated id
#define IDR_ACCEL 401
#define ID_CMD_OPEN 110
#define ID_CMD_SAVE 111
#define ID_CMD_DEEP 112
#define IDD_MENUDLG 500
#define IDR_DLGMENU 501
#define IDC_EDIT 502
#define IDD_BARDLG 503     // a dialog with a menu bar
