#pragma once
// The manager's message ids: each names a condition whose text the current
// language file keeps under the id in its MESSAGE section, with an English
// fallback in the program's string table. Each id is written once, in the
// table below, which gives both the constants and the list of every id.

#define QV_MANAGER_MESSAGES(X)                                                                         \
    /* The device library's binding, which records these as its error. */                              \
    X(kMsgLibraryLoad, 16401)                                                                          \
    X(kMsgLibraryEntryPoint, 16402)                                                                    \
    X(kMsgLibraryUnload, 16403)                                                                        \
    X(kMsgNoDeviceHandle, 16404)                                                                       \
    X(kMsgNoCapacity, 16405)                                                                           \
    X(kMsgNoProgramDir, 16500)                                                                         \
    /* The device manager's errors: the disk's identity and choice, and zone image files (with         \
     * kMsgZoneImageUnreadable below). */                                                              \
    X(kMsgNoIdentity, 16420)                                                                           \
    X(kMsgNoDiskChosen, 16550)                                                                         \
    X(kMsgNoDiskFound, 16551)                                                                          \
    X(kMsgZoneImageEmpty, 16684)                                                                       \
    X(kMsgNoPrivateZone, 16685)                                                                        \
    X(kMsgPrivateZoneSmall, 16691)                                                                     \
    X(kMsgZoneImageShort, 16686)                                                                       \
    X(kMsgZoneImageFile, 16687)                                                                        \
    X(kMsgZoneImageOtherDisk, 16688)                                                                   \
    /* Trailer, registry and platform. */                                                              \
    X(kMsgTrailerOpen, 16421)                                                                          \
    X(kMsgRegistryOpen, 16422)                                                                         \
    X(kMsgRegistryCreate, 16423)                                                                       \
    X(kMsgRegistryWrite, 16425)                                                                        \
    X(kMsgUnknownPlatform, 16426)                                                                      \
    /* Start-up and settings. */                                                                       \
    X(kMsgRunningAlready, 16501)                                                                       \
    X(kMsgSettingsMissing, 16503)                                                                      \
    X(kMsgSettingsData, 16504)                                                                         \
    X(kMsgSetLanguage, 16505)                                                                          \
    X(kMsgTrailerMissing, 16507)                                                                       \
    X(kMsgTrayBuild, 16508)                                                                            \
    X(kMsgSettingRead, 16509)                                                                          \
    X(kMsgSettingWrite, 16510)                                                                         \
    X(kMsgLanguageFiles, 16511)                                                                        \
    X(kMsgLanguageDir, 16512)                                                                          \
    X(kMsgNoLanguageFile, 16514)                                                                       \
    X(kMsgSkinDir, 16513)                                                                              \
    X(kMsgSecurityFileMissing, 16515)                                                                  \
    X(kMsgSecurityFileZero, 16516)                                                                     \
    /* The main window and its dialogs. */                                                             \
    X(kMsgApplyLanguage, 16520)                                                                        \
    X(kMsgPreferenceSave, 16521)                                                                       \
    X(kMsgExitQuestion, 16555)                                                                         \
    X(kMsgSkinSave, 16666)                                                                             \
    X(kMsgSkinUnusable, 16517)                                                                         \
    /* Format job. */                                                                                  \
    X(kMsgRetryRestore, 16519)                                                                         \
    X(kMsgWriteProtected, 16553)                                                                       \
    X(kMsgFormatCompleted, 16580)                                                                      \
    X(kMsgZoneBackupFound, 16584)                                                                      \
    X(kMsgHighSpeedNote, 16587)                                                                        \
    X(kMsgDeviceQuery, 16665)                                                                          \
    X(kMsgCapacityFailed, 16667)                                                                       \
    X(kMsgFormatFailed, 16668)                                                                         \
    X(kMsgMinZoneSize, 16669)                                                                          \
    X(kMsgCopyFileList, 16670)                                                                         \
    X(kMsgNotFoundAgain, 16672)                                                                        \
    X(kMsgRestoreFailed, 16675)                                                                        \
    /* Also the device manager's error for a zone image file it cannot open or that holds no zones. */ \
    X(kMsgZoneImageUnreadable, 16676)                                                                  \
    X(kMsgNoZoneBackup, 16689)                                                                         \
    /* The saved copy of the private zones: its date, what it replaces, what is kept. */               \
    X(kMsgZoneBackupDate, 16692)                                                                       \
    X(kMsgZoneBackupReplaces, 16693)                                                                   \
    X(kMsgNothingWrittenCopyKept, 16694)                                                               \
    X(kMsgZoneReadTwice, 16695)                                                                        \
    X(kMsgZoneImageDamaged, 16696)                                                                     \
    X(kMsgUnfinishedImageRemoved, 16697)                                                               \
    X(kMsgZoneImageMismatch, 16698)                                                                    \
    X(kMsgRestoreCopyKept, 16699)                                                                      \
    X(kMsgFormatCopyKept, 16700)                                                                       \
    X(kMsgPrivateZoneUnchanged, 16701)                                                                 \
    /* The copies' journal: removed, set aside, unchecked, offered, in the slot. */                    \
    X(kMsgCopyNotNeededRemoved, 16725)                                                                 \
    X(kMsgCopiesSetAside, 16726)                                                                       \
    X(kMsgCopyUnchecked, 16727)                                                                        \
    X(kMsgOfferAnswers, 16728)                                                                         \
    X(kMsgCopyInUse, 16729)                                                                            \
    X(kMsgOtherDiskInSlot, 16730)                                                                      \
    X(kMsgDiskNotReset, 16731)                                                                         \
    X(kMsgCopyPending, 16732)                                                                          \
    X(kMsgCopyNoJournal, 16733)                                                                        \
    X(kMsgAnswerVoided, 16734)                                                                         \
    X(kMsgCopyAlreadyPending, 16735)                                                                   \
    X(kMsgCopyOtherDisk, 16736)                                                                        \
    /* Log-in/out and change password. */                                                              \
    X(kMsgNoZoneSelected, 16522)                                                                       \
    X(kMsgPasswordChanged, 16552)                                                                      \
    X(kMsgLoginFailed, 16558)                                                                          \
    X(kMsgPasswordMismatch, 16660)                                                                     \
    X(kMsgChangeFailed, 16661)                                                                         \
    X(kMsgHintRead, 16663)                                                                             \
    X(kMsgLockStateRead, 16671)                                                                        \
    X(kMsgLogoutFailed, 16673)                                                                         \
    /* After a log-in whose refresh failed: the zone was locked again, or could not be. */             \
    X(kMsgLoginRelocked, 16720)                                                                        \
    X(kMsgZoneLeftOpen, 16721)                                                                         \
    /* A change that stands while the disk's backup copy still holds the old password. */              \
    X(kMsgBackupStale, 16722)                                                                          \
    /* A change the disk did not take: the current password stays, it was not refused. */              \
    X(kMsgChangeNotWritten, 16723)                                                                     \
    /* A change during which the disk stopped answering: which password holds is not known. */         \
    X(kMsgChangeUnknown, 16724)                                                                        \
    /* Write protection. */                                                                            \
    X(kMsgWriteProtectChange, 16690)

#define QV_MESSAGE_CONSTANT(name, id) const int name = id;
QV_MANAGER_MESSAGES(QV_MESSAGE_CONSTANT)
#undef QV_MESSAGE_CONSTANT

// Every id above, for the checks that each has its texts.
#define QV_MESSAGE_ID(name, id) id,
const int kManagerMessageIds[] = {QV_MANAGER_MESSAGES(QV_MESSAGE_ID)};
#undef QV_MESSAGE_ID

// Message ids run from here to kLastMessageId; other numbers (the device
// library's error words) are shown as hexadecimal numbers.
const unsigned kFirstMessageId = 16400;
const unsigned kLastMessageId = 20479;
