// The simulated disk's drives as the test session shows them (tools/sim-drives): each zone's
// own FAT volume, so that the main window's figures are the disk's own and follow a format
// into a new layout and the security zone's lock.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FormatPlan.h"
#include "TollvaneDlg.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

struct Space {
    ULONGLONG total = 0, free = 0;
    bool ok = false;
};

Space SpaceOf(const char* root) {
    ULARGE_INTEGER available = {}, total = {}, totalFree = {};
    Space s;
    s.ok = ::GetDiskFreeSpaceExA(root, &available, &total, &totalFree) != FALSE;
    s.total = total.QuadPart;
    s.free = available.QuadPart;
    return s;
}

// The names in a drive's root, "." and ".." left out.
std::vector<std::string> RootFiles(const char* root) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((std::string(root) + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return names;
}

// The figure in a main window text ("Free Disk 12.34 MB"), or -1.
double Figure(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    const char* p = text;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    return *p ? std::strtod(p, nullptr) : -1;
}

double MB(ULONGLONG bytes) {
    return static_cast<double>(bytes) / 1024 / 1024;
}

// 64 KB that the file copied to a drive repeats.
std::string Chunk() {
    std::string chunk(64 * 1024, '\0');
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i * 7 + i / 251 + 1);
    return chunk;
}

bool WriteMegabyte(const char* path) {
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::string chunk = Chunk();
    bool ok = true;
    for (int i = 0; ok && i < 16; ++i) {
        DWORD put = 0;
        ok = ::WriteFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &put, nullptr) &&
             put == chunk.size();
    }
    return ::CloseHandle(h) && ok;
}

}  // namespace

TEST_F(TollvaneTest, DrivesShowTheZonesOfTheDiskThroughAFormatAndTheLock) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    // The log-in program the format copies in front of the security zone's volume, at a
    // size of its own: the build's program varies with the compiler's options, and the
    // zone of this disk is too small for it in some builds.
    const size_t programSize = 256 * 1024;
    WriteFile(Program("Kestrune.exe"), std::string(programSize, 'K'));
    if (!ShowDrives()) {
        GTEST_SKIP() << "this machine allows no mounts: the drives are plain folders";
    }
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        boxes.SetDefaultAnswer(IDOK);
        // A new layout: a quarter of the security zone goes to the normal zone.
        dlg.SetFormatPlanProvider([](CTollvaneDlg&, FormatPlan& plan, BOOL& full) -> INT_PTR {
            const unsigned moved = plan.zones.zones[1].size / 4;
            plan.zones.zones[0].size += moved;
            plan.zones.zones[1].size -= moved;
            ZonePasswordBlock& password = plan.passwords[1];
            lstrcpynA(password.newPassword, "1234", sizeof password.newPassword);
            lstrcpynA(password.confirmPassword, "1234", sizeof password.confirmPassword);
            lstrcpynA(password.hint, "four digits", sizeof password.hint);
            full = FALSE;
            return IDOK;
        });
        SelectedDeviceInfo before = {};
        app->GetDeviceInfo(before);
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !dlg.IsJobRunning(); }, 120000))
            << "the format did not end";
        for (const qvtest::RecordedBox& box : boxes.Boxes())
            ASSERT_NE(static_cast<UINT>(MB_ICONERROR), box.type & MB_ICONMASK)
                << "the format failed: " << box.text;
        dlg.SetFormatPlanProvider(nullptr);
        ASSERT_TRUE(app->SelectDevice());
        SelectedDeviceInfo info = {};
        app->GetDeviceInfo(info);
        const ZoneInfoEntry& normal = info.zones.zones[0];
        const ZoneInfoEntry& security = info.zones.zones[1];
        ASSERT_EQ(2, info.zones.count);
        ASSERT_GT(normal.size, before.zones.zones[0].size) << "the new layout";
        EXPECT_GE(security.start, programSize) << "the log-in program lies in front of the volume";
        EXPECT_LT(security.start, programSize + 128 * 1024);

        // The security zone's main volume shows only while the zone is logged in to.
        int lockMode = 0;
        ASSERT_TRUE(app->GetLockMode(1, lockMode));
        if (lockMode == 0) {
            ASSERT_TRUE(app->LogOut(1));
        }
        ASSERT_TRUE(SyncDrives());
        dlg.RefreshDiskStatus();
        const Space m = SpaceOf("M:\\"), locked = SpaceOf("N:\\");
        ASSERT_TRUE(m.ok && locked.ok);
        EXPECT_LE(m.total, normal.size) << "M: is the normal zone's volume";
        EXPECT_GT(m.total, normal.size / 10 * 9);
        EXPECT_GT(m.free, m.total / 20 * 19) << "a formatted zone is empty";
        EXPECT_LE(locked.total, 64u * 1024) << "a locked security zone shows no volume";
        EXPECT_TRUE(RootFiles("N:\\").empty());
        EXPECT_NEAR(MB(static_cast<ULONGLONG>(normal.size) + security.size + security.start),
                    Figure(dlg, IDC_MAIN_TOTAL), 0.01);
        EXPECT_NEAR(MB(m.free + locked.free), Figure(dlg, IDC_MAIN_FREE), 0.01);
        EXPECT_LE(Figure(dlg, IDC_MAIN_FREE), Figure(dlg, IDC_MAIN_TOTAL));

        ASSERT_TRUE(app->LogIn(1, "1234"));
        ASSERT_TRUE(SyncDrives());
        const Space n = SpaceOf("N:\\");
        EXPECT_LE(n.total, security.size) << "N: is the security zone's main volume";
        EXPECT_GT(n.total, security.size / 10 * 9);
        dlg.RefreshDiskStatus();
        const double freeBefore = Figure(dlg, IDC_MAIN_FREE);
        EXPECT_NEAR(MB(m.free + n.free), freeBefore, 0.01);

        // A file copied to M: lands on the disk and takes its room from the zone.
        ASSERT_TRUE(WriteMegabyte("M:\\megabyte.bin"));
        dlg.RefreshDiskStatus();
        const double dropped = freeBefore - Figure(dlg, IDC_MAIN_FREE);
        EXPECT_GE(dropped, 1.0);
        EXPECT_LT(dropped, 1.1);
        ASSERT_TRUE(SyncDrives());
        const std::string image = Program("zone0.img");
        std::string error;
        ASSERT_TRUE(Disk().ExportZone(0, image, &error)) << error;
        EXPECT_NE(std::string::npos, ReadFile(image).find(Chunk().substr(0, 4096))) << "the file's data";
        EXPECT_EQ(std::vector<std::string>{"megabyte.bin"}, RootFiles("M:\\"));
    });
    EXPECT_TRUE(ran);
}
