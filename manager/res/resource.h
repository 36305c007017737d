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

// The log-in/out and change-password dialogs, and their zone icons.
#define IDD_CHANGEPASSWORD 132
#define IDD_LOGINOUT 133
#define IDI_ZONE_LOCKED 16523
#define IDI_ZONE_LOGGEDIN 16548
#define IDC_LOGIN_TITLE 220
#define IDC_LOGIN_CLOSE 221
#define IDC_LOGIN_LIST 222
#define IDC_LOGIN_PASSWORD_LABEL 223
#define IDC_LOGIN_HINT_LABEL 224
#define IDC_LOGIN_PASSWORD 225
#define IDC_LOGIN_HINT 226
#define IDC_LOGIN_LOGIN 227
#define IDC_LOGIN_LOGOUT 228
#define IDC_LOGIN_CANCEL 229
#define IDC_CHANGEPW_TITLE 230
#define IDC_CHANGEPW_CLOSE 231
#define IDC_CHANGEPW_LIST 232
#define IDC_CHANGEPW_CURRENT_LABEL 233
#define IDC_CHANGEPW_NEW_LABEL 234
#define IDC_CHANGEPW_CONFIRM_LABEL 235
#define IDC_CHANGEPW_HINT_LABEL 236
#define IDC_CHANGEPW_CURRENT 237
#define IDC_CHANGEPW_NEW 238
#define IDC_CHANGEPW_CONFIRM 239
#define IDC_CHANGEPW_HINT 240
#define IDC_CHANGEPW_CHANGE 241
#define IDC_CHANGEPW_CANCEL 242
// The program's icon, its dialogs and the tray.
#define IDD_ABOUTBOX 100
#define IDR_MAINFRAME 128
#define IDD_TOLLVANE_DIALOG 130
#define IDD_PREFERENCE 135
#define IDI_TRAY_ICON 16518
#define WM_TRAY_NOTIFY (WM_USER + 111)

// The main dialog's controls (200, 201, 205 and 206 are made at run time for a skin).
#define IDC_MAIN_TITLE 200
#define IDC_MAIN_MINIMIZE 201
#define IDC_MAIN_LOGINOUT 202
#define IDC_MAIN_CHANGEPW 203
#define IDC_MAIN_FORMAT 204
#define IDC_MAIN_LANGUAGE 205
#define IDC_MAIN_SKIN 206
#define IDC_MAIN_WRITEPROTECT 207
#define IDC_MAIN_ZONEBAR 208
#define IDC_MAIN_PROGRESS 209
#define IDC_MAIN_TOTAL 210
#define IDC_MAIN_FREE 211

// The preference dialog's controls (290 and 291 are made at run time for a skin).
#define IDC_PREF_TITLE 290
#define IDC_PREF_CLOSE 291
#define IDC_PREF_ALWAYSONTOP 292
#define IDC_PREF_AUTORUN 293
#define IDC_PREF_AUTOSTART 294
#define IDC_PREF_SHORTCUT 295
#define IDC_PREF_APPLY 296
#define IDC_PREF_CANCEL 297
#define IDC_PREF_FRAME 298

// The about box's second line.
#define IDC_ABOUT_NOTICE 1000

// Bitmaps: the language flags (20 pixels each) and the tray menu's row icons.
#define IDB_LANGUAGE_FLAGS 16539
#define IDB_TRAY_ABOUT 16547
#define IDB_TRAY_FORMAT 16548
#define IDB_TRAY_LOGINOUT 16549
#define IDB_TRAY_SKIN 16550
#define IDB_TRAY_LANGUAGE 16551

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

// The select-device dialog and its list of disks.
#define IDD_SELECT_DEVICE 134
#define IDC_SELECT_DEVICE_LIST 302

// The skin chooser (template 136) and its "No Skin" picture; 280 and 281 are
// the skin's title and close button, made at run time.
#define IDD_SKIN_CHOOSER 136
#define IDC_SKIN_TITLE 280
#define IDC_SKIN_CLOSE 281
#define IDC_SKIN_LIST 282
#define IDC_SKIN_PICTURE 283
#define IDC_SKIN_INFO 284
#define IDC_SKIN_APPLY 285
#define IDC_SKIN_CANCEL 286
#define IDB_NO_SKIN 16546
// The disk notices' built-in look: the background of both, and the close
// button's three frames (normal, hover, pressed).
#define IDB_POPUP_CLOSE 16526
#define IDB_POPUP_BACKGROUND 16528
