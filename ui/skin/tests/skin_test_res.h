#pragma once
// Resource ids of the skin tests.
#define IDD_SLIDERS 22100
#define IDC_FORMAT_SLIDER 257
#define IDC_ZONE_BAR 208
#define IDB_POPUP_A 22201
#define IDB_POPUP_B 22202
#define IDB_POPUP_CLOSE 22203

// The dialog that hosts the skinned controls.
#define IDD_SKIN_HOST 14701
#define IDC_BUTTON1 14711
#define IDC_BUTTON2 14712
#define IDC_BUTTON3 14713
#define IDC_BUTTON4 14714
#define IDC_PUSH 14715
#define IDC_DEFAULT 14716
#define IDC_STATIC_TEXT 14717
#define IDC_MULTI_EDIT 14718
#define IDC_EDIT 14719
#define IDC_LIST 14720
#define IDC_PICTURE 14721
#define IDC_PROGRESS 14722
#define IDC_ICON_LIST 14723
