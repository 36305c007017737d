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

// The select-device dialog and its list of disks.
#define IDD_SELECT_DEVICE 134
#define IDC_SELECT_DEVICE_LIST 302
