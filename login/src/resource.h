#pragma once
// Resource ids of Kestrune.
#define IDD_ABOUTBOX 100
#define IDD_LOGIN 102
#define IDR_MAINFRAME 128

// Strings: the About item and the English defaults of the texts.
#define IDS_ABOUTBOX 101
#define IDS_LOGIN 102
#define IDS_EXIT 103
#define IDS_SHOW_HINT 104
#define IDS_CHANGE_PASSWORD 105
#define IDS_PASSWORD 106
#define IDS_NEW_PASSWORD 107
#define IDS_CONFIRM_PASSWORD 108
#define IDS_HINT 109
#define IDS_GET_HINT_FAIL 111
#define IDS_INCORRECT_PASSWORD 112
#define IDS_INCORRECT_NEW_PASSWORD 113
#define IDS_PASSWORD_CHANGED 114
#define IDS_PLUG_IN_DEVICE 115

// Controls of the log-in dialog.
#define IDC_PASSWORD 1000
#define IDC_NEW_PASSWORD 1001
#define IDC_PASSWORD_LABEL 1002
#define IDC_SHOW_HINT 1003
#define IDC_CHANGE_TOGGLE 1004
#define IDC_NEW_HINT 1005
#define IDC_COLLAPSED_MARKER 1006
#define IDC_NEW_PASSWORD_LABEL 1007
#define IDC_CONFIRM_LABEL 1008
#define IDC_CONFIRM_PASSWORD 1009
#define IDC_APPLY 1010
#define IDC_HINT_LABEL 1011
#define IDC_HINT_DISPLAY 1012
#define IDC_HINT_MARKER 1013

// The About item of the system menu.
#define IDM_ABOUTBOX 0x0010
