#include "ImageStore.h"

#include "CrashCounter.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace qvsim {

namespace {
const char kConfig[] = "config.ini";
const char kFlash[] = "flash.bin";
const char kSectors[] = "sectors.bin";
const char kRam[] = "ram.ini";
const char kFaults[] = "faults.txt";
const char kLog[] = "commands.log";
// The handshake with tools/sim-drives, which may mount a zone's sectors in a drive folder.
const char kDrivesWatch[] = "drives.watch";      // the host follows this disk (refreshed while it lives)
const char kDrivesMounted[] = "drives.mounted";  // the host has a zone's sectors mounted
const char kDrivesBusy[] = "drives.busy";        // rewritten by the device before it changes its bytes

// A host mount of a zone keeps file system state of its own: the device and the mount must never
// change the same bytes at once. The host mounts only while the disk is idle; before the first
// change of a command the device says it is busy and waits until the host has let go. A host that
// stopped refreshing its watch file is gone, and a host that does not let go within the time is
// not waited for any longer: a command must not hang on a tool.
void LetGoOfMounts(const std::string& dir) {
    const std::string watch = dir + "\\" + kDrivesWatch, mounted = dir + "\\" + kDrivesMounted;
    auto hostAlive = [&] {
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (!GetFileAttributesExA(watch.c_str(), GetFileExInfoStandard, &a)) return false;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t, n;
        t.LowPart = a.ftLastWriteTime.dwLowDateTime;
        t.HighPart = a.ftLastWriteTime.dwHighDateTime;
        n.LowPart = now.dwLowDateTime;
        n.HighPart = now.dwHighDateTime;
        return n.QuadPart < t.QuadPart + 5ull * 10000000;  // 5 s in 100 ns units
    };
    if (!hostAlive()) return;
    static volatile LONG counter = 0;
    char token[64];
    std::snprintf(token, sizeof token, "%lu %lu %ld\n", GetCurrentProcessId(), GetTickCount(),
                  InterlockedIncrement(&counter));
    // Written in place: the host looks only for a change, and the device must not wait for a disk flush.
    HANDLE busy =
        CreateFileA((dir + "\\" + kDrivesBusy).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (busy == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(busy, token, static_cast<DWORD>(std::strlen(token)), &put, nullptr);
    CloseHandle(busy);
    for (int waited = 0; waited < 30000 && hostAlive(); waited += 20) {
        if (GetFileAttributesA(mounted.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        Sleep(20);
    }
}

// What a process keeps of one image directory between commands. Every use runs under the
// disk's named mutex (one process at a time) and the entry's critical section (one thread).
// The parsed state files stay loaded until another process changes them: each change of the
// state files counts up a generation number in shared memory named after the disk, and a
// process that finds another number than the one it loaded reads the files again. The flash,
// sector and log files stay open only while a front holds the disk (ImageStore::Hold); else
// they are closed after each command, so that a disk's folder can be deleted between uses.
struct OpenDisk {
    CRITICAL_SECTION cs;
    HANDLE mutex = nullptr;
    volatile LONG* generation = nullptr;  // null when the shared counter could not be made
    LONG seen = 0;
    bool loaded = false, ramParsed = false;
    bool mountsReleased = false;  // this locked use had the host let go of its mounts
    int holds = 0;
    DiskConfig config;
    RamState ram;
    FaultPlan plan;
    std::string configText, ramText, faultText;
    std::unique_ptr<FileStore> flash, sectors;
    std::unique_ptr<DeviceModel> model;
    HANDLE log = INVALID_HANDLE_VALUE;

    void CloseFiles() {
        if (flash) flash->Close();
        if (sectors) sectors->Close();
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
        log = INVALID_HANDLE_VALUE;
    }
    void Forget() {
        CloseFiles();
        model.reset();
        flash.reset();
        sectors.reset();
        loaded = false;
    }
    // Tells the other processes that the state files change, before they do: a process
    // that dies half-way leaves the others reading the files anew, never trusting a copy.
    void Bump() {
        if (generation) seen = InterlockedIncrement(generation);
    }
};

std::string DiskKey(const std::string& dir) {
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(dir.c_str(), MAX_PATH, full, nullptr)) lstrcpynA(full, dir.c_str(), MAX_PATH);
    std::string key(full);
    for (char& c : key) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

OpenDisk& FindOpenDisk(const std::string& key) {
    static CRITICAL_SECTION* mapLock = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    // Never freed: a front may still use an entry while the process ends.
    static auto* disks = new std::map<std::string, std::unique_ptr<OpenDisk>>;
    EnterCriticalSection(mapLock);
    std::unique_ptr<OpenDisk>& d = (*disks)[key];
    if (!d) {
        d.reset(new OpenDisk);
        InitializeCriticalSection(&d->cs);
        uint32_t h = 2166136261u;
        for (char c : key)
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        char name[64];
        std::snprintf(name, sizeof name, "qvsim-disk-%08x", h);
        d->mutex = CreateMutexA(nullptr, FALSE, name);
        std::snprintf(name, sizeof name, "qvsim-generation-%08x", h);
        HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), name);
        if (map)
            d->generation =
                static_cast<volatile LONG*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    }
    OpenDisk& result = *d;
    LeaveCriticalSection(mapLock);
    return result;
}

// One locked use of a disk: this thread alone in this process, this process alone on the disk.
class DiskLock {
public:
    // Without processWide, only the threads of this process are kept out.
    explicit DiskLock(const std::string& dir, bool processWide = true) : disk_(FindOpenDisk(DiskKey(dir))) {
        EnterCriticalSection(&disk_.cs);
        disk_.mountsReleased = false;
        if (!processWide) return;
        // A holder that died leaves the mutex abandoned; the state it wrote is whole
        // up to its last completed command, so taking it over is safe. A holder that
        // hangs must not hang every other user of the disk: after a while they give up.
        DWORD wait = disk_.mutex ? WaitForSingleObject(disk_.mutex, kPatienceMs) : WAIT_FAILED;
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (wait == WAIT_ABANDONED) disk_.loaded = false;
    }
    ~DiskLock() {
        if (!disk_.holds) disk_.CloseFiles();
        if (held_) ReleaseMutex(disk_.mutex);
        LeaveCriticalSection(&disk_.cs);
    }
    bool Held() const { return held_; }
    OpenDisk& Disk() { return disk_; }
    DiskLock(const DiskLock&) = delete;
    DiskLock& operator=(const DiskLock&) = delete;

private:
    static constexpr DWORD kPatienceMs = 30000;
    OpenDisk& disk_;
    bool held_ = false;
};

// Brings the entry up to what the disk's files hold; false when there is no disk.
bool Current(OpenDisk& d, const ImageStore& s) {
    // Deleting a disk's configuration unplugs it, whatever a process still has loaded.
    if (GetFileAttributesA(s.Path(kConfig).c_str()) == INVALID_FILE_ATTRIBUTES) {
        d.Forget();
        return false;
    }
    if (d.loaded && d.generation && *d.generation == d.seen) return true;
    d.Forget();
    if (d.generation) d.seen = *d.generation;
    d.config = DiskConfig();
    d.ram = RamState();
    d.plan = FaultPlan();
    if (!ReadTextFile(s.Path(kConfig), &d.configText) || !d.config.Parse(d.configText).empty()) return false;
    ReadTextFile(s.Path(kRam), &d.ramText);
    ReadTextFile(s.Path(kFaults), &d.faultText);
    d.ramParsed = d.ram.Parse(d.ramText);
    d.plan.Parse(d.faultText);
    d.flash.reset(new FileStore(s.Path(kFlash), 0xFF));
    d.sectors.reset(new FileStore(s.Path(kSectors), 0x00));
    auto beforeChange = [&d, dir = s.Dir()] {
        if (d.mountsReleased) return;
        d.mountsReleased = true;
        LetGoOfMounts(dir);
    };
    d.flash->SetBeforeChange(beforeChange);
    d.sectors->SetBeforeChange(beforeChange);
    d.loaded = true;
    return true;
}

// The device over the loaded state, made at its first command after a load (a device that
// was never powered powers on then).
DeviceModel& Model(OpenDisk& d) {
    if (!d.model) d.model.reset(new DeviceModel(d.config, d.ram, *d.flash, *d.sectors, &d.plan));
    return *d.model;
}

// Writes what changed; a file that cannot be written leaves the entry to be read anew.
void Save(OpenDisk& d, const ImageStore& s) {
    std::string c = d.config.Format(), r = d.ram.Format(), f = d.plan.Format();
    if (c == d.configText && r == d.ramText && f == d.faultText) return;
    d.Bump();
    bool ok = true;
    if (c != d.configText) ok = WriteTextFile(s.Path(kConfig), c) && ok;
    if (r != d.ramText) ok = WriteTextFile(s.Path(kRam), r) && ok;
    if (f != d.faultText) ok = WriteTextFile(s.Path(kFaults), f) && ok;
    d.configText = c;
    d.ramText = r;
    d.faultText = f;
    d.ramParsed = true;
    if (!ok) d.loaded = false;
}

// Opens the file for appending at its end, whatever another process cut off meanwhile.
HANDLE OpenForAppend(const std::string& path) {
    return CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool AppendLog(OpenDisk& d, const ImageStore& s, const std::string& text) {
    if (d.log == INVALID_HANDLE_VALUE) d.log = OpenForAppend(s.Path(kLog));
    if (d.log == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    return WriteFile(d.log, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
           put == text.size();
}

// Cuts a file to nothing in place: other processes may hold it open.
bool Truncate(const std::string& path) {
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = SetEndOfFile(h);
    CloseHandle(h);
    return ok != FALSE;
}

// Makes room for a new disk's image file. The old file goes out of the way under a name of
// its own and is deleted there: a process that holds it open (a front keeps its disks' files
// open between commands) may hold it as a deleted file whose name Wine keeps until the last
// handle closes, and a new disk written into that file would vanish with it. A file that cannot
// be moved (Windows refuses a file that waits for its deletion) is cut in place.
void Discard(const std::string& path) {
    static volatile LONG counter = 0;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".old-%lu-%ld", GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
    const std::string aside = path + suffix;
    if (MoveFileExA(path.c_str(), aside.c_str(), 0)) {
        DeleteFileA(aside.c_str());
        return;
    }
    Truncate(path);
}

// Tests of crash safety name a state file in QRVL_SIM_DIE_WRITING: the process that writes it
// dies half-way through, as a process killed at that moment would.
bool DiesWriting(const std::string& path) {
    char name[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QRVL_SIM_DIE_WRITING", name, sizeof name) || !name[0]) return false;
    const size_t slash = path.find_last_of("\\/");
    return lstrcmpiA(path.c_str() + (slash == std::string::npos ? 0 : slash + 1), name) == 0;
}

}  // namespace

// Written beside the old file and renamed over it: a process killed in the middle leaves the
// old file whole, never a disk whose configuration reads as missing or cut off.
bool WriteTextFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    if (DiesWriting(path)) {
        WriteFile(h, text.data(), static_cast<DWORD>(text.size() / 2), &put, nullptr);
        FlushFileBuffers(h);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    ok = ok && FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok || put != text.size() ||
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

ImageStore::ImageStore(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 3 && (dir_.back() == '\\' || dir_.back() == '/'))
        dir_.pop_back();
}

bool ImageStore::Create(const std::string& dir, const DiskConfig& config, bool formatted,
                        std::string* error) {
    std::string why = config.Check();
    if (!why.empty()) {
        *error = why;
        return false;
    }
    CreateDirectoryA(dir.c_str(), nullptr);
    DWORD attr = GetFileAttributesA(dir.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = "cannot create the directory " + dir;
        return false;
    }
    ImageStore s(dir);
    DiskLock lock(s.dir_);
    if (!lock.Held()) {
        *error = "the disk in " + dir + " is held by a process that does not let go";
        return false;
    }
    OpenDisk& d = lock.Disk();
    d.Forget();
    d.Bump();
    // Every process that has the disk loaded reads it anew (the generation above), and opens the
    // new files then.
    for (const char* f : {kFlash, kSectors, kLog})
        Discard(s.Path(f));
    for (const char* f : {kRam, kFaults})
        DeleteFileA(s.Path(f).c_str());
    if (!WriteTextFile(s.Path(kConfig), config.Format())) {
        *error = "cannot write " + s.Path(kConfig);
        return false;
    }
    if (!Current(d, s) || !d.flash->Open() || !d.sectors->Open()) {
        d.Forget();
        *error = "cannot open the disk files in " + dir;
        return false;
    }
    if (formatted && !Model(d).CheckDisk()) {
        d.Forget();
        *error = "the check disk found too few good blocks";
        return false;
    }
    Model(d);
    Save(d, s);
    return true;
}

bool ImageStore::Exists(std::string* error) const {
    std::string text;
    DiskConfig c;
    if (!ReadTextFile(Path(kConfig), &text)) {
        if (error) *error = "no simulated disk in " + dir_;
        return false;
    }
    std::string why = c.Parse(text);
    if (!why.empty()) {
        if (error) *error = Path(kConfig) + ": " + why;
        return false;
    }
    return true;
}

Reply ImageStore::Execute(const Command& command, const Origin& origin) {
    DiskLock lock(dir_);
    OpenDisk& d = lock.Disk();
    Reply reply;
    if (!lock.Held() || !Current(d, *this)) {
        // A disk that is not there answers nothing: as a device that was pulled out.
        reply.outcome = Outcome::Timeout;
        return reply;
    }
    // A crash sweep may end the process before the command reaches the device, or once
    // its state and its log line are written.
    const int step = CrashStepBegins(Model(d).Identify(command.cdb).name.c_str());
    reply = Model(d).Execute(command);
    Save(d, *this);
    AppendLog(d, *this, FormatLogLine(CommandLogLine(command, reply, origin)) + "\n");
    CrashStepEnded(step);
    return reply;
}

bool ImageStore::With(const std::function<void(DeviceModel&, DiskConfig&, RamState&, FaultPlan&)>& fn) {
    DiskLock lock(dir_);
    OpenDisk& d = lock.Disk();
    if (!lock.Held() || !Current(d, *this)) return false;
    fn(Model(d), d.config, d.ram, d.plan);
    Save(d, *this);
    return true;
}

bool ImageStore::Peek(DiskConfig* config, RamState* ram) const {
    DiskLock lock(dir_);
    OpenDisk& d = lock.Disk();
    if (!lock.Held() || !Current(d, *this)) return false;
    *config = d.config;
    *ram = d.ram;
    return d.ramParsed;
}

void ImageStore::Hold(const std::string& dir) {
    DiskLock lock(dir, false);
    ++lock.Disk().holds;
}

void ImageStore::Release(const std::string& dir) {
    DiskLock lock(dir, false);
    if (lock.Disk().holds > 0) --lock.Disk().holds;
}

namespace {

std::vector<std::string> FilesOf(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

bool MoveAll(const std::string& from, const std::string& to) {
    bool ok = true;
    for (const std::string& name : FilesOf(from))
        ok = MoveFileExA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(),
                         MOVEFILE_REPLACE_EXISTING) &&
             ok;
    return ok;
}

}  // namespace

bool ImageStore::Swap(const std::string& slotDir, const std::string& otherDir) {
    DiskLock slot(slotDir);
    DiskLock other(otherDir);
    if (!slot.Held() || !other.Held()) return false;
    for (DiskLock* lock : {&slot, &other}) {
        lock->Disk().Forget();
        lock->Disk().Bump();
    }
    const std::string middle = slotDir + ".swap";
    CreateDirectoryA(middle.c_str(), nullptr);
    const bool ok = MoveAll(slotDir, middle) && MoveAll(otherDir, slotDir) && MoveAll(middle, otherDir);
    RemoveDirectoryA(middle.c_str());
    // Bumped again: a process that read between the first bump and the moves reads once more.
    for (DiskLock* lock : {&slot, &other})
        lock->Disk().Bump();
    return ok;
}

bool ImageStore::Replug() {
    return With([](DeviceModel& m, DiskConfig&, RamState&, FaultPlan&) { m.PowerOn(); });
}

bool ImageStore::ArmFault(const Fault& fault) {
    return With([&](DeviceModel&, DiskConfig&, RamState&, FaultPlan& p) { p.faults.push_back(fault); });
}

bool ImageStore::ClearFaults() {
    return With([](DeviceModel&, DiskConfig&, RamState&, FaultPlan& p) { p.faults.clear(); });
}

std::string ImageStore::LogText() const {
    std::string text;
    ReadTextFile(Path(kLog), &text);
    return text;
}

std::vector<LogLine> ImageStore::Log() const {
    return ParseLog(LogText());
}

bool ImageStore::ClearLog() {
    DiskLock lock(dir_);
    return lock.Held() && Truncate(Path(kLog));
}

bool ImageStore::ExportZone(int zone, const std::string& file, std::string* error) {
    bool ok = false;
    bool loaded = With([&](DeviceModel& m, DiskConfig&, RamState& ram, FaultPlan&) {
        // The layout as the flash holds it now, whatever the device loaded last: the
        // host may have rewritten the zone table without a reload since.
        RamState saved = ram;
        m.PowerOn();
        uint64_t start = 0;
        uint32_t count = 0;
        bool found = m.ZoneExtent(zone, &start, &count);
        if (!found) {
            *error = "the disk has no zone " + std::to_string(zone);
        } else {
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                *error = "cannot create " + file;
            } else {
                std::vector<uint8_t> buf(1 << 20);
                ok = true;
                for (uint32_t done = 0; ok && done < count;) {
                    uint32_t n = std::min<uint32_t>(count - done, static_cast<uint32_t>(buf.size() / 512));
                    DWORD put = 0;
                    ok = m.ReadSectors(start + done, n, buf.data()) &&
                         WriteFile(h, buf.data(), n * 512, &put, nullptr) && put == n * 512;
                    done += n;
                }
                CloseHandle(h);
                if (!ok) *error = "cannot write " + file;
            }
        }
        ram = saved;
    });
    if (!loaded) *error = "no simulated disk in " + dir_;
    return loaded && ok;
}

std::string ImageStore::Info() {
    std::ostringstream o;
    With([&](DeviceModel& m, DiskConfig& c, RamState& ram, FaultPlan& plan) {
        o << c.Format();
        o << "formatted=" << ram.formatted << "\n"
          << "system-block=" << ram.systemBlock << "\n"
          << "temp-block=" << ram.tempBlock << "\n"
          << "capacity=" << ram.capacity << "\n"
          << "write-protect-mode=" << static_cast<int>(ram.wpMode) << "\n"
          << "write-protected=" << m.EffectiveWriteProtect() << "\n"
          << "sw-write-protect=" << ram.swWriteProtect << "\n"
          << "led=" << static_cast<int>(ram.led[0]) << " " << static_cast<int>(ram.led[1]) << "\n"
          << "zones=" << ram.zoneCount << "\n";
        for (int i = 0; i < ram.zoneCount; ++i) {
            uint64_t start = 0;
            uint32_t count = 0;
            m.ZoneExtent(i, &start, &count);
            o << "zone " << i << ": type=" << static_cast<int>(ram.zones[i].type) << " start=" << start
              << " sectors=" << count << " front-blocks=" << ram.zones[i].frontBlocks
              << " locked=" << static_cast<int>(ram.locks[i]) << "\n";
        }
        o << "power-ons=" << ram.powerOns << "\n";
        o << "faults=" << plan.faults.size() << "\n";
    });
    return o.str();
}

std::vector<std::string> SimDisksFromEnvironment() {
    std::vector<std::string> dirs;
    char buf[8192];
    DWORD n = GetEnvironmentVariableA("QRVL_SIM_DISKS", buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return dirs;
    std::string all(buf, n), item;
    std::istringstream in(all);
    while (std::getline(in, item, ';'))
        if (!item.empty()) dirs.push_back(item);
    return dirs;
}

}  // namespace qvsim
