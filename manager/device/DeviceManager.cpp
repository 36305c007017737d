/*
 * Keeps one selected disk as a record (list entry, index, zone table, serial, mode) and runs disk
 * commands on it. Selecting lists the disks of an identity, probes and opens them, and fills a
 * separate candidate that replaces the record only once it was read whole. Most commands then open
 * the disk from the recorded entry, call the base library and close it again. Methods that change
 * the selection first check that no other thread holds the disk. A new or dropped selection
 * advances a count and calls a listener, so work begun on an earlier disk can be recognised as
 * outdated.
 */
#include "DeviceManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

CDeviceManager::DeviceChooser g_chooser = nullptr;

// One nonzero byte anywhere in the entry makes it count as a selection, so "nothing selected"
// requires the whole entry to be zeroed, as the constructor and ClearSelection do.
bool IsEmptyEntry(const DeviceListEntry& entry) {
    static const DeviceListEntry empty = {};
    return memcmp(&entry, &empty, sizeof(entry)) == 0;
}

}  // namespace

void CDeviceManager::SetDeviceChooser(DeviceChooser chooser) {
    g_chooser = chooser;
}

CDeviceManager::DeviceChooser CDeviceManager::GetDeviceChooser() {
    return g_chooser;
}

CDeviceManager::CDeviceManager() {
    memset(&info, 0, sizeof(info));
}

void CDeviceManager::ClearSelection() {
    // The job works on the selection; only its own thread may drop it.
    if (IsHeldElsewhere()) return;
    // Taken before the entry is wiped. Clearing an already empty selection therefore neither
    // advances the count nor calls the listener.
    const bool selected = !IsEmptyEntry(info.entry);
    memset(info.serial, 0, sizeof(info.serial));
    memset(&info.entry, 0, sizeof(info.entry));
    memset(&info.zones, 0, sizeof(info.zones));
    if (selected) SelectionChanged();
}

// The entry decides, not the index: a zeroed record holds index 0, which is also the first disk's
// valid index, and ClearSelection leaves the old index in place.
int CDeviceManager::GetSelectedIndex() const {
    return IsEmptyEntry(info.entry) ? -1 : info.selectedIndex;
}

// The field may fill its array without a terminator, so it is copied into a buffer one byte longer
// before atof reads it. "1.10" gives 1.1 and false, "2.00" gives true, and text that is no number
// gives 0 and false.
bool CDeviceManager::IsRevision2(const DeviceListEntry& entry) const {
    char revision[sizeof(entry.revision) + 1] = {};
    memcpy(revision, entry.revision, sizeof(entry.revision));
    return atof(revision) >= 2.0;
}

// The disk must be open already. A serial longer than 64 characters is cut, the last byte stays
// zero as terminator, and on failure the caller gets an all-zero serial.
bool CDeviceManager::ReadSerial(char (&serial)[65]) {
    char buffer[QV_SERIAL_MAX + 1] = {};
    memset(serial, 0, sizeof(serial));
    if (!GetSerialNo(buffer)) return false;
    memcpy(serial, buffer, sizeof(serial) - 1);
    return true;
}

// Makes up to three tries, 100 ms apart. An empty listing ends them at once when nothing was
// selected before; with a selection it is tried again. Once the chooser has been shown there is no
// further try, whatever the outcome.
bool CDeviceManager::SelectDevice(const char* vendor, const char* product) {
    if (IsHeldElsewhere()) return false;
    if (!vendor || !*vendor || !product || !*product) {
        ClearSelection();
        return SetError(kMsgNoIdentity);
    }
    RememberIdentity(vendor, product);
    // A disk that does not answer for a moment (a long command, the other
    // program holding it) is asked again before the selection is given up,
    // and the selection is replaced only by a disk read whole. The user who
    // chose among several disks is not asked again.
    const int kAttempts = 3;
    bool asked = false;
    for (int attempt = 0; attempt < kAttempts && !asked; ++attempt) {
        if (attempt) ::Sleep(100);
        const int n = Enumerate(vendor, product);
        // A listing may miss a disk that does not answer: the selected one is looked for again.
        if (n <= 0 && IsEmptyEntry(info.entry)) break;
        if (n <= 0) continue;
        // A fresh record for each try, so nothing read from a disk that then failed is mixed into
        // the next result.
        SelectedDeviceInfo candidate = {};
        switch (ReadCandidate(n, candidate, asked)) {
            case Candidate::kRead:
                info = candidate;
                SelectionChanged();
                return true;
            case Candidate::kNoneChosen:
                ClearSelection();
                return SetError(kMsgNoDiskChosen);
            // This break leaves only the switch: the loop goes on to its next try.
            case Candidate::kNoAnswer:
                break;
        }
    }
    // The disk selected before stays while it is listed: busy is not gone.
    const int error = GetError();
    if (!IsEmptyEntry(info.entry) && !IsSelectedInList()) ClearSelection();
    // The cause of the failed try is put back, because the listener called through ClearSelection
    // may have used the device and left another error.
    SetError(error);
    return false;
}

// Expects n of at least 1. With several disks each one must answer its probe before the user is
// asked, so one silent disk gives kNoAnswer and leaves `asked` false, which lets SelectDevice try
// again.
CDeviceManager::Candidate CDeviceManager::ReadCandidate(int n, SelectedDeviceInfo& candidate, bool& asked) {
    if (n == 1) {
        if (!ProbeDevice(0, candidate.entry)) return Candidate::kNoAnswer;
        candidate.selectedIndex = 0;
    } else {
        DeviceListEntry entries[QV_MAX_LIST_ENTRIES] = {};
        const int count = n < QV_MAX_LIST_ENTRIES ? n : QV_MAX_LIST_ENTRIES;
        for (int i = 0; i < count; ++i)
            if (!ProbeDevice(i, entries[i])) return Candidate::kNoAnswer;
        int chosen = -1;
        asked = g_chooser != nullptr;
        // The chosen index starts at -1 and is checked against the count, so a chooser that
        // returns true without setting a valid index is treated as no choice.
        if (!g_chooser || !g_chooser(entries, count, chosen) || chosen < 0 || chosen >= count)
            return Candidate::kNoneChosen;
        candidate.entry = entries[chosen];
        candidate.selectedIndex = chosen;
    }
    if (!Open(candidate.entry)) return Candidate::kNoAnswer;
    int mode = 0;
    // The write-protect mode is asked only from revision 2.0 on; below that the mode stays 0 and
    // its absence is no failure.
    const bool read = GetZoneInfo(candidate.zones) && ReadSerial(candidate.serial) &&
                      (!IsRevision2(candidate.entry) || CDeviceLibrary::GetWPMode(mode));
    const int error = GetError();
    const bool closed = Close();
    // Close may overwrite the error of the failed read, so that one is restored. When only the
    // close failed, its own error stands, and the candidate is still refused.
    if (!read) SetError(error);
    if (!read || !closed) return Candidate::kNoAnswer;
    candidate.wpMode = mode;
    return Candidate::kRead;
}

bool CDeviceManager::IsSelectedInList() const {
    // The list as the last listing left it, without asking any disk.
    const DeviceList& list = GetDeviceList();
    // Disks are matched by their whole drive letter field: "EF" does not match "E". Entries
    // without a letter are skipped, since two empty fields would compare equal.
    for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i)
        if (list.entries[i].driveLetters[0] && strncmp(list.entries[i].driveLetters, info.entry.driveLetters,
                                                       sizeof(info.entry.driveLetters)) == 0)
            return true;
    return false;
}

// The result goes straight into the selection record. If a disk was selected, the count advances
// twice on the way, once in ClearSelection and once here, so compare counts for equality and not
// by distance.
bool CDeviceManager::Reselect(const char* vendor, const char* product) {
    if (IsHeldElsewhere()) return false;
    if (IsOpen()) Close();
    RememberIdentity(vendor, product);
    char serial[65];
    memcpy(serial, info.serial, sizeof(serial));
    const bool found = ReselectBySerial(vendor, product, serial, info);
    // Made again, or dropped: either way a command begun before acts no more.
    SelectionChanged();
    return found;
}

// Drops the current selection even when `out` is some other record; only Reselect passes the
// selection record itself. `out` is written on success alone.
bool CDeviceManager::ReselectBySerial(const char* vendor, const char* product, const char* serial,
                                      SelectedDeviceInfo& out) {
    if (IsHeldElsewhere()) return false;
    // Copied before ClearSelection because the caller's pointers may lead into the record it
    // zeroes. Null becomes an empty string, and the texts are cut to 8, 16 and 64 characters.
    char wantedVendor[9] = {}, wantedProduct[17] = {}, wanted[65] = {};
    lstrcpynA(wantedVendor, vendor ? vendor : "", sizeof(wantedVendor));
    lstrcpynA(wantedProduct, product ? product : "", sizeof(wantedProduct));
    lstrcpynA(wanted, serial ? serial : "", sizeof(wanted));
    ClearSelection();

    int n = 0;
    // Up to four listings with 200 ms between them, so an absent disk costs at least 600 ms before
    // the search gives up.
    for (int attempt = 0; attempt < 4 && n <= 0; ++attempt) {
        if (attempt) ::Sleep(200);
        n = Enumerate(wantedVendor, wantedProduct);
    }
    if (n <= 0) return SetError(kMsgNoDiskFound);

    SelectedDeviceInfo candidate = {};
    bool found = false;
    for (int j = 0; j < n && j < QV_MAX_LIST_ENTRIES && !found; ++j) {
        memset(&candidate, 0, sizeof(candidate));
        candidate.selectedIndex = j;
        int mode = 0;
        // A disk that does not answer ends the search instead of being skipped, because it may be
        // the wanted one. The failure can come before or after Open, hence the IsOpen check below.
        if (!ProbeDevice(j, candidate.entry) || !Open(candidate.entry) || !ReadSerial(candidate.serial) ||
            (IsRevision2(candidate.entry) && !CDeviceLibrary::GetWPMode(mode))) {
            if (IsOpen()) Close();
            ClearSelection();
            return false;
        }
        candidate.wpMode = mode;
        // The matching disk is left open so that its zones can be read after the loop; the others
        // are closed before the next Open. The first match wins.
        if (strcmp(candidate.serial, wanted) == 0) {
            found = true;
        } else if (!Close()) {
            ClearSelection();
            return false;
        }
    }
    if (!found) {
        ClearSelection();
        return false;
    }
    if (!GetZoneInfo(candidate.zones)) {
        Close();
        return false;
    }
    Close();
    out = candidate;
    return true;
}

// False can mean nothing selected, held by another thread, listed but not opening, or gone. Only
// the last case drops the selection.
bool CDeviceManager::IsSelectedPresent() {
    // Busy is not gone: the selection stays.
    if (IsHeldElsewhere()) return false;
    if (!info.entry.driveLetters[0] || !info.entry.vendor[0] || !info.entry.product[0]) return false;
    // A disk that does not open may be busy (a long command, the other
    // program holding it): it is gone only once it is no longer listed.
    const int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (OpenSelected()) {
            Close();
            return true;
        }
        if (!IsSelectedListed()) {
            ClearSelection();
            return false;
        }
        if (attempt + 1 < kAttempts) ::Sleep(100);
    }
    return false;
}

void CDeviceManager::RememberIdentity(const char* vendor, const char* product) {
    lstrcpynA(identityVendor, vendor ? vendor : "", sizeof(identityVendor));
    lstrcpynA(identityProduct, product ? product : "", sizeof(identityProduct));
}

// Matches by drive letters and follows the disk when its place changes: if another disk now comes
// first, index 0 becomes 1. An empty listing counts as gone.
bool CDeviceManager::IsSelectedListed() {
    // Among the disks of the identity the disk was selected by.
    const int n = Enumerate(identityVendor, identityProduct);
    for (int i = 0; i < n && i < QV_MAX_LIST_ENTRIES; ++i) {
        DeviceListEntry probed = {};
        // A disk that cannot even be probed is not counted as gone.
        if (!ProbeDevice(i, probed)) return true;
        if (strncmp(probed.driveLetters, info.entry.driveLetters, sizeof(probed.driveLetters)) == 0) {
            info.selectedIndex = i;
            return true;
        }
    }
    return false;
}

bool CDeviceManager::IsAnyDevicePresent(const char* vendor, const char* product) {
    return Enumerate(vendor, product) > 0;
}

// Does two things in one pass: renews the selected disk's entry and index, and tells whether any
// listed disk has the letter. The loop therefore continues after the selected disk is found. A
// failed probe returns false, even if the entry was already renewed.
bool CDeviceManager::RefreshByDrive(const char* vendor, const char* product, char letter) {
    if (IsHeldElsewhere()) return false;
    const int n = Enumerate(vendor, product);
    if (n < 1) return false;
    const DeviceListEntry selected = info.entry;
    bool result = false;
    for (int i = 0; i < n && i < QV_MAX_LIST_ENTRIES; ++i) {
        DeviceListEntry probed = {};
        if (!ProbeDevice(i, probed)) return false;
        if (!probed.driveLetters[0]) continue;
        if (strncmp(probed.driveLetters, selected.driveLetters, sizeof(probed.driveLetters)) == 0) {
            info.entry = probed;
            info.selectedIndex = i;
        }
        // A zero letter is ruled out first, since memchr would find it in the unused bytes of the
        // field. The two searches below guard against the same thing.
        if (letter && memchr(probed.driveLetters, letter, sizeof(probed.driveLetters))) result = true;
    }
    return result;
}

bool CDeviceManager::IsDriveInList(char letter) const {
    if (!letter) return false;
    for (const DeviceListEntry& entry : GetDeviceList().entries)
        if (memchr(entry.driveLetters, letter, sizeof(entry.driveLetters))) return true;
    return false;
}

// Makes no listing of its own and has no count to go by: the walk ends at the first index that
// does not probe. `out` is untouched on false.
bool CDeviceManager::FindEntryByDrive(char letter, DeviceListEntry& out) {
    for (int i = 0; i < QV_MAX_LIST_ENTRIES; ++i) {
        DeviceListEntry probed = {};
        if (!ProbeDevice(i, probed)) return false;
        if (letter && memchr(probed.driveLetters, letter, sizeof(probed.driveLetters))) {
            out = probed;
            return true;
        }
    }
    return false;
}

// Opening only proves that the disk answers; the numbers come from the zone table in the selection
// record.
bool CDeviceManager::CountZoneTypes(int& normal, int& security, int& privateZones) {
    normal = security = privateZones = 0;
    if (!OpenSelected()) return false;
    for (int i = 0; i < info.zones.count && i < QV_MAX_ZONES; ++i) {
        normal += info.zones.zones[i].type == QV_ZONE_NORMAL;
        security += info.zones.zones[i].type == QV_ZONE_SECURITY;
        privateZones += info.zones.zones[i].type == QV_ZONE_PRIVATE;
    }
    Close();
    return true;
}

// Returns the last security zone, while FindPrivateZone returns the first private one. For normal,
// security, security with only the second security zone unlocked, the result is 2 and `loggedIn`
// is 1. -1 means no such zone or a disk that did not open.
int CDeviceManager::FindSecurityZone(int* loggedIn) {
    if (loggedIn) *loggedIn = 0;
    if (!OpenSelected()) return -1;
    int last = -1;
    for (int i = 0; i < info.zones.count && i < QV_MAX_ZONES; ++i) {
        if (info.zones.zones[i].type != QV_ZONE_SECURITY) continue;
        last = i;
        int unlocked = 0;
        // The base version is named on purpose: this class's own GetLockMode would open the disk
        // again and close it in the middle of the loop.
        if (loggedIn && CDeviceLibrary::GetLockMode(i, unlocked) && unlocked == 1) ++*loggedIn;
    }
    Close();
    return last;
}

int CDeviceManager::CountSelectedZones(int type) const {
    int count = 0;
    for (int i = 0; i < info.zones.count && i < QV_MAX_ZONES; ++i)
        count += info.zones.zones[i].type == type;
    return count;
}

int CDeviceManager::FindPrivateZone() {
    if (!OpenSelected()) return -1;
    int first = -1;
    for (int i = 0; i < info.zones.count && i < QV_MAX_ZONES && first < 0; ++i)
        if (info.zones.zones[i].type == QV_ZONE_PRIVATE) first = i;
    Close();
    return first;
}

bool CDeviceManager::IsWriteProtected(int& out) {
    // The selected disk's own entry: the list may have changed since it was
    // selected (a listing that found nothing for a moment empties it).
    if (IsEmptyEntry(info.entry)) return SetError(kMsgNoDeviceHandle);
    return CDeviceLibrary::IsWriteProtected(info.entry, out);
}

// Below revision 2.0 this succeeds with mode 0, whereas SetWP fails there. A mode other than 0 or
// 1 still returns true but leaves `out` as it was, so callers should initialise it.
bool CDeviceManager::GetWPMode(int& out) {
    if (!OpenSelected()) return false;
    int mode = 0;
    bool ok = info.selectedIndex != -1 && (!IsRevision2(info.entry) || CDeviceLibrary::GetWPMode(mode));
    if (!Close()) ok = false;
    if (ok && (mode == 0 || mode == 1)) out = mode;
    return ok;
}

bool CDeviceManager::SetWP(int on) {
    if (!OpenSelected()) return false;
    bool ok = info.selectedIndex != -1 && IsRevision2(info.entry) && CDeviceLibrary::SetWP(on);
    if (!Close()) ok = false;
    return ok;
}

char CDeviceManager::GetZoneDriveLetter(int zone) const {
    if (info.zones.count <= 0 || zone < 0 || zone >= QV_MAX_ZONES) return ' ';
    return info.entry.driveLetters[zone];
}

bool CDeviceManager::GetTotalCap(int& bytes) {
    if (!OpenSelected()) return false;
    // Without the class name this would call the method itself again. The wrappers below follow
    // the same pattern, and here the close result does not affect the answer.
    bool ok = CDeviceLibrary::GetTotalCap(bytes);
    Close();
    return ok;
}

bool CDeviceManager::Login(int zone, const char* password) {
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::Login(zone, password);
    Close();
    return ok;
}

bool CDeviceManager::Lock(int zone) {
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::Lock(zone);
    Close();
    return ok;
}

bool CDeviceManager::GetLockMode(int zone, int& out) {
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::GetLockMode(zone, out);
    Close();
    return ok;
}

bool CDeviceManager::GetHint(int zone, char* buffer) {
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::GetHint(zone, buffer);
    Close();
    return ok;
}

bool CDeviceManager::ChangePin(int zone, const char* oldPassword, const char* newPassword, const char* hint) {
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::ChangePin(zone, oldPassword, newPassword, hint);
    Close();
    return ok;
}

bool CDeviceManager::Format(const MakeFsOptions& templ, ZoneInfoTable& table,
                            const ZonePasswordBlock* passwords, bool skipReset, int checkMode,
                            CheckDiskProgressProc progress, int user, bool* layoutWritten,
                            bool* diskTouched) {
    // Set before anything can fail, because the format job reads both flags after a failure to
    // decide whether the private zones must be restored and the copy kept.
    if (layoutWritten) *layoutWritten = false;
    if (diskTouched) *diskTouched = false;
    if (!OpenSelected()) return false;
    bool ok = CDeviceLibrary::Format(templ, table, passwords, skipReset, checkMode, progress, user,
                                     layoutWritten, diskTouched);
    // After a reset the disk is gone from under the handle: closing may fail and
    // decides nothing, but the handle must not stay recorded.
    const int error = GetError();
    if (!Close()) handle = -1;
    // Needed after success too: a completed format can leave kMsgBackupStale as its error, which
    // the format job reads next.
    SetError(error);
    return ok;
}

// Does not check which disk is in the slot. MakeOwedReset compares the serial through QueryDiskNow
// before it calls this.
bool CDeviceManager::ResetSelected() {
    if (!OpenSelected()) return false;
    const bool ok = CDeviceLibrary::ResetDevice();
    // The reset takes the disk from under the handle, as in Format.
    const int error = GetError();
    if (!Close()) handle = -1;
    SetError(error);
    return ok;
}

// Leaves the selection record alone, so the caller can compare what the disk says now with what
// was read at selection.
bool CDeviceManager::QueryDiskNow(char (&serial)[65], ZoneInfoTable& table) {
    memset(serial, 0, sizeof(serial));
    table = ZoneInfoTable();
    if (!OpenSelected()) return false;
    const bool ok = ReadSerial(serial) && GetZoneInfo(table);
    const int error = GetError();
    Close();
    SetError(error);
    return ok;
}

// True says only that the disk opened; the size is passed on as the library gave it.
bool CDeviceManager::GetMinZoneSize(int& out, const MinZoneSizeRequest& request) {
    if (!OpenSelected()) return false;
    out = CDeviceLibrary::GetMinZoneSize(request);
    Close();
    return true;
}

bool CDeviceManager::IsHighSpeed() {
    if (!OpenSelected()) return false;
    const bool fast = CDeviceLibrary::IsHighSpeed() == 1;
    Close();
    return fast;
}
