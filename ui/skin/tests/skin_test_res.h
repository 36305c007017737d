#pragma once
// Resource ids of the skin tests.
#define IDD_SLIDERS 22100
#define IDC_FORMAT_SLIDER 257
#define IDC_ZONE_BAR 208
#define IDB_POPUP_A 22201
#define IDB_POPUP_B 22202
#define IDB_POPUP_CLOSE 22203
