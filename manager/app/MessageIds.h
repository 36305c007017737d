#pragma once
// The manager's message ids: each names a condition whose text the current
// language file keeps under the id in its MESSAGE section, with an English
// fallback in the program's string table.

// The device library's binding, which records these as its error.
const int kMsgLibraryLoad = 16401;
const int kMsgLibraryEntryPoint = 16402;
const int kMsgLibraryUnload = 16403;
const int kMsgNoDeviceHandle = 16404;
const int kMsgNoCapacity = 16405;
const int kMsgNoProgramDir = 16500;

// The device manager's errors: the disk's identity and choice, and zone image
// files (with kMsgZoneImageUnreadable below).
const int kMsgNoIdentity = 16420;
const int kMsgNoDiskChosen = 16550;
const int kMsgNoDiskFound = 16551;
const int kMsgZoneImageEmpty = 16684;
const int kMsgNoPrivateZone = 16685;
const int kMsgZoneImageShort = 16686;
const int kMsgZoneImageFile = 16687;
const int kMsgZoneImageOtherDisk = 16688;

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
const int kMsgSetLanguage = 16505;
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
const int kMsgApplyLanguage = 16520;
const int kMsgPreferenceSave = 16521;
const int kMsgExitQuestion = 16555;
const int kMsgSkinSave = 16666;

// Format job.
const int kMsgRetryRestore = 16519;
const int kMsgWriteProtected = 16553;
const int kMsgFormatCompleted = 16580;
const int kMsgZoneBackupFound = 16584;
const int kMsgHighSpeedNote = 16587;
const int kMsgDeviceQuery = 16665;
const int kMsgCapacityFailed = 16667;
const int kMsgFormatFailed = 16668;
const int kMsgMinZoneSize = 16669;
const int kMsgCopyFileList = 16670;
const int kMsgNotFoundAgain = 16672;
const int kMsgRestoreFailed = 16675;
// Also the device manager's error for a zone image file it cannot open or that holds no zones.
const int kMsgZoneImageUnreadable = 16676;
const int kMsgNoZoneBackup = 16689;

// Log-in/out and change password.
const int kMsgNoZoneSelected = 16522;
const int kMsgPasswordChanged = 16552;
const int kMsgLoginFailed = 16558;
const int kMsgPasswordMismatch = 16660;
const int kMsgChangeFailed = 16661;
const int kMsgHintRead = 16663;
const int kMsgLockStateRead = 16671;
const int kMsgLogoutFailed = 16673;

// Write protection.
const int kMsgWriteProtectChange = 16690;

// Every id above, for the checks that each has its texts.
const int kManagerMessageIds[] = {
    kMsgLibraryLoad, kMsgLibraryEntryPoint, kMsgLibraryUnload, kMsgNoDeviceHandle, kMsgNoCapacity,
    kMsgNoProgramDir, kMsgNoIdentity, kMsgNoDiskChosen, kMsgNoDiskFound, kMsgZoneImageEmpty, kMsgNoPrivateZone,
    kMsgZoneImageShort, kMsgZoneImageFile, kMsgZoneImageOtherDisk,
    kMsgTrailerOpen,     kMsgRegistryOpen,   kMsgRegistryCreate, kMsgRegistryWrite,       kMsgUnknownPlatform,
    kMsgRunningAlready,  kMsgSettingsMissing, kMsgSettingsData,  kMsgTrailerMissing,      kMsgTrayBuild,
    kMsgSettingRead,     kMsgSettingWrite,   kMsgLanguageFiles,  kMsgLanguageDir,         kMsgSkinDir,
    kMsgSecurityFileMissing, kMsgSecurityFileZero, kMsgSetLanguage,
    kMsgApplyLanguage, kMsgPreferenceSave, kMsgExitQuestion, kMsgSkinSave,
    kMsgRetryRestore, kMsgWriteProtected, kMsgFormatCompleted, kMsgZoneBackupFound, kMsgHighSpeedNote,
    kMsgDeviceQuery, kMsgCapacityFailed, kMsgFormatFailed, kMsgMinZoneSize, kMsgCopyFileList, kMsgNotFoundAgain,
    kMsgRestoreFailed, kMsgZoneImageUnreadable, kMsgNoZoneBackup,
    kMsgNoZoneSelected, kMsgPasswordChanged, kMsgLoginFailed, kMsgPasswordMismatch, kMsgChangeFailed,
    kMsgHintRead, kMsgLockStateRead, kMsgLogoutFailed,
    kMsgWriteProtectChange,
};

// Message ids run from here to kLastMessageId; other numbers (the device
// library's error words) are shown as hexadecimal numbers.
const unsigned kFirstMessageId = 16400;
const unsigned kLastMessageId = 20479;
