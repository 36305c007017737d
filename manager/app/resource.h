#pragma once
// Resource ids of the manager.

// Strings 101-107: the system menu's about row, the settings file, its sections and the data folders.
#define IDS_ABOUTBOX 101
#define IDS_SETTINGS_FILE 102
#define IDS_APP_INFO_SECTION 103
#define IDS_SECURITY_FILE_SECTION 104
#define IDS_BOOTING_FILE_SECTION 105
#define IDS_LANGUAGE_DIR 106
#define IDS_SKIN_DIR 107

// The tray menu's rows (TRAY_MENU keys).
#define IDS_TRAY_ABOUT 16010
#define IDS_TRAY_SHOW 16011
#define IDS_TRAY_HIDE 16012
#define IDS_TRAY_FORMAT 16013
#define IDS_TRAY_LOGINOUT 16014
#define IDS_TRAY_CHANGEPW 16015
#define IDS_TRAY_PREFERENCE 16016
#define IDS_TRAY_SKIN 16017
#define IDS_TRAY_LANGUAGE 16018
#define IDS_TRAY_EXIT 16019

// The format dialog (template 131) and its controls; 250 and 251 are the
// skin's title and close button, made at run time.
#define IDD_FORMAT 131
#define IDC_FORMAT_TITLE 250
#define IDC_FORMAT_CLOSE 251
#define IDC_FORMAT_ZONE_COUNT_LABEL 252
#define IDC_FORMAT_ZONE_COUNT 253
#define IDC_FORMAT_OPTION_LABEL 254
#define IDC_FORMAT_QUICK 255
#define IDC_FORMAT_FULL 256
#define IDC_FORMAT_SLIDER 257
#define IDC_FORMAT_OPTION_HOST 258
#define IDC_FORMAT_START 259
#define IDC_FORMAT_CANCEL 260
