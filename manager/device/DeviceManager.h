#pragma once
// The one Quarvel disk the manager works on: which entry of the device list it
// is, its write-protect mode, zone table and serial number. Every operation
// opens the disk, does its work and closes it again on every path, so that no
// handle stays open between two user actions.
#include <atomic>
#include <cstdint>
#include <functional>

#include "DeviceLibrary.h"
#include "ZoneImage.h"

struct SelectedDeviceInfo {
    int selectedIndex;
    int wpMode;  // 1 = software write protection; 0 below revision 2.0
    DeviceListEntry entry;
    ZoneInfoTable zones;
    char serial[65];
};

class CDeviceManager : public CDeviceLibrary {
public:
    // Asks the user which of several disks to use: true with the chosen index,
    // false when the user closed the choice. The program installs the
    // select-device dialog at start-up; tests plug in their own answer. With
    // none installed, several disks end the selection as "no disk chosen".
    using DeviceChooser = bool (*)(const DeviceListEntry* entries, int count, int& chosen);
    static void SetDeviceChooser(DeviceChooser chooser);
    static DeviceChooser GetDeviceChooser();

    CDeviceManager();

    bool SelectDevice(const char* vendor, const char* product);
    void ClearSelection();
    // The selected disk again, by its serial number among the disks of the identity.
    bool Reselect(const char* vendor, const char* product);
    bool ReselectBySerial(const char* vendor, const char* product, const char* serial,
                          SelectedDeviceInfo& out);
    bool IsSelectedPresent();
    bool IsAnyDevicePresent(const char* vendor, const char* product);
    bool RefreshByDrive(const char* vendor, const char* product, char letter);
    bool IsDriveInList(char letter) const;
    bool FindEntryByDrive(char letter, DeviceListEntry& out);
    bool CountZoneTypes(int& normal, int& security, int& privateZones);
    int FindSecurityZone(int* loggedIn = nullptr);
    int FindPrivateZone();
    // The list index of the selected disk, -1 while none is selected.
    int GetSelectedIndex() const;
    // Advances whenever the selection is made, made again or dropped: a
    // command that began under one count acts only under the same count, so
    // that nothing meant for one disk is done to another, whatever their
    // serial numbers (a disk may have none).
    unsigned GetSelectionCount() const { return selectionCount.load(); }
    // Told after every change of the selection, on the thread that made it.
    void SetSelectionListener(std::function<void()> listener) { onSelection = std::move(listener); }
    // The selected disk's zones of one type, as read at its selection.
    int CountSelectedZones(int type) const;

    bool IsWriteProtected(int& out);
    bool GetWPMode(int& out);
    bool HasWPMode() const { return info.wpMode != 0; }
    bool SetWP(int on);

    char GetZoneDriveLetter(int zone) const;
    bool GetTotalCap(int& bytes);
    bool Login(int zone, const char* password);
    bool Lock(int zone);
    bool GetLockMode(int zone, int& out);
    bool GetHint(int zone, char* buffer);
    bool ChangePin(int zone, const char* oldPassword, const char* newPassword, const char* hint);
    bool Format(const MakeFsOptions& templ, ZoneInfoTable& table, const ZonePasswordBlock* passwords,
                bool skipReset, int checkMode, CheckDiskProgressProc progress, int user,
                bool* layoutWritten = nullptr, bool* diskTouched = nullptr);
    bool GetMinZoneSize(int& out, const MinZoneSizeRequest& request);
    // A reset the format skipped while private zones waited to be restored.
    bool ResetSelected();
    // The serial and zone table of the disk in the selected disk's slot, read from
    // the disk now (the selection's copies may be older than a disk swapped since).
    bool QueryDiskNow(char (&serial)[65], ZoneInfoTable& table);
    // Whether the selected disk runs at high speed; false also when it does not open.
    bool IsHighSpeed();

    // The private zones of `zones` to a file before a format, and back after
    // it (ZoneImage.cpp).
    // The save reads the zones twice and fails (kMsgZoneReadTwice) when the reads
    // differ. Both
    // report their bytes to `progress`, when given, as positions of 1000.
    // The save's record is `journal` when it is open (created by the caller before
    // the copy), else one it creates; either way it ends sealed in phase saved, or
    // removed with the copy when the save fails. The restore takes the record the
    // caller checked the copy against while holding it; without one, it checks the
    // copy against the record beside it first. Either way the bytes it sends to the
    // disk must match the record, or it fails (kMsgZoneImageDamaged).
    bool SaveZoneImage(const char* vendor, const char* product, const char* serial, ZoneInfoTable zones,
                       const char* path, CheckDiskProgressProc progress = nullptr, int user = 0,
                       CCopyJournal* journal = nullptr);
    bool RestoreZoneImage(const char* vendor, const char* product, const char* serial, ZoneInfoTable zones,
                          const char* path, CheckDiskProgressProc progress = nullptr, int user = 0,
                          const CopyRecord* checked = nullptr);
    // True when the disk's private zones, read now, hold the copy's data at the
    // zones and sizes it records: the copy adds nothing to what the disk keeps.
    bool DiskHoldsZoneImage(const char* path);
    bool ReadZoneImageHeader(ZoneImageHeader& out, const char* path);
    static int MakeTimeStamp(char* buffer);
    void GetDeviceInfo(SelectedDeviceInfo& out) const { out = info; }

private:
    bool OpenSelected() { return Open(info.entry); }
    // One disk of a listing of n read into a selection record: probed (the
    // user chooses among several; `asked` tells that the user was asked),
    // opened, its zones, serial and mode read.
    enum class Candidate { kRead, kNoAnswer, kNoneChosen };
    Candidate ReadCandidate(int n, SelectedDeviceInfo& candidate, bool& asked);
    // The selected disk's drives are in the list the last listing made.
    bool IsSelectedInList() const;
    // The selected disk's drives are in a fresh device list (its index is kept current).
    bool IsSelectedListed();
    // Reads the serial into a zeroed buffer the library may fill to its end and keeps 64 characters.
    bool ReadSerial(char (&serial)[65]);
    bool IsRevision2(const DeviceListEntry& entry) const;
    bool FailSave(void* file, const char* path, int error);

    // The identity (vendor and product) the disk was selected by.
    void RememberIdentity(const char* vendor, const char* product);
    char identityVendor[9] = {};
    char identityProduct[17] = {};
    // The selection record changed: the count advances.
    void SelectionChanged() {
        ++selectionCount;
        if (onSelection) onSelection();
    }
    SelectedDeviceInfo info;
    std::atomic<unsigned> selectionCount{0};
    std::function<void()> onSelection;
};
