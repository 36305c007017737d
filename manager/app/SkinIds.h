#pragma once
// The section string ids: their texts name the sections of the skin and
// language files (res/SkinStrings.rc holds the texts).
#include <windows.h>

enum : UINT {
    IDS_SECTION_LANG_INFO = 16000,
    IDS_SECTION_TRAY_MENU = 16001,
    IDS_SECTION_TOLLVANE = 16002,
    IDS_SECTION_LOGINOUT = 16003,
    IDS_SECTION_CHANGEPW = 16004,
    IDS_SECTION_FORMAT = 16005,
    IDS_SECTION_SKIN = 16006,
    IDS_SECTION_PREFERENCE = 16007,
    IDS_SECTION_DEVICE_SEL = 16008,
    IDS_SECTION_POPUP = 16009,
};
