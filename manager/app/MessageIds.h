#pragma once
// The manager's message ids: each names a condition whose text the current
// language file keeps under the id in its MESSAGE section, with an English
// fallback in the program's string table.

// Trailer, registry and platform.
const int kMsgTrailerOpen = 16421;
const int kMsgRegistryOpen = 16422;
const int kMsgRegistryCreate = 16423;
const int kMsgRegistryWrite = 16425;
const int kMsgUnknownPlatform = 16426;

// Start-up and settings.
const int kMsgRunningAlready = 16501;
const int kMsgSettingsMissing = 16503;
const int kMsgSettingsData = 16504;
const int kMsgTrailerMissing = 16507;
const int kMsgTrayBuild = 16508;
const int kMsgSettingRead = 16509;
const int kMsgSettingWrite = 16510;
const int kMsgLanguageFiles = 16511;
const int kMsgLanguageDir = 16512;
const int kMsgSkinDir = 16513;
const int kMsgSecurityFileMissing = 16515;
const int kMsgSecurityFileZero = 16516;

// The main window and its dialogs.
const int kMsgPreferenceSave = 16521;
const int kMsgExitQuestion = 16555;

// Every id above, for the checks that each has its texts.
const int kManagerMessageIds[] = {
    kMsgTrailerOpen,     kMsgRegistryOpen,   kMsgRegistryCreate, kMsgRegistryWrite,       kMsgUnknownPlatform,
    kMsgRunningAlready,  kMsgSettingsMissing, kMsgSettingsData,  kMsgTrailerMissing,      kMsgTrayBuild,
    kMsgSettingRead,     kMsgSettingWrite,   kMsgLanguageFiles,  kMsgLanguageDir,         kMsgSkinDir,
    kMsgSecurityFileMissing, kMsgSecurityFileZero, kMsgPreferenceSave, kMsgExitQuestion,
};

// Message ids run from here to kLastMessageId; other numbers (the device
// library's error words) are shown as hexadecimal numbers.
const unsigned kFirstMessageId = 16400;
const unsigned kLastMessageId = 20479;
