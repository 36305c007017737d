#pragma once
// Resource ids of the frame, sheet and toolbar tests.
#define IDR_FRAME 600     // title string, menu, accelerators and toolbar of a frame
#define IDR_NOMENU 601    // a title string and nothing else
#define IDR_BARNOBMP 602  // a toolbar resource without its bitmap
#define IDP_PAGE 610
#define IDS_PAGECAP 611
#define IDS_SHEETCAP 612
#define IDC_PAGEEDIT 613
#define ID_FR_OPEN 620
#define ID_FR_SAVE 621
#define ID_FR_CUT 622
#define ID_FR_NONE 623
#define ID_FR_COMBO 624
