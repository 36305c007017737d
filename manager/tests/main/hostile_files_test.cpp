// The files a user can edit or replace, each damaged as a user could damage it,
// through the real programs in processes of their own: every case ends with
// the main window or one clear box, and a clean exit.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "CommandIds.h"
#include "DeviceManager.h"
#include "device_fixture.h"
#include "qvtest/capture.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

const DWORD kEnd = 20000;

// What the user does with the program once it shows its first window.
enum class Drive {
    kBox,              // a box at start: OK, and the program ends
    kClose,            // the main window: Close, then OK to the exit question
    kFormatThenClose,  // the main window: Format, OK to its box, Cancel in the format dialog, then Close
    kLogin,            // the log-in program: its box, OK, and it ends
    kBoxThenClose,     // a box at start: OK; then the main window in the template's look, and Close
    kSkinnedThenBox,   // the main window in the skin, then a box: OK, and Close
    kTrayExit,         // a right click on the tray icon: the box, OK, Escape; again without the box,
                       // and the menu's last row, Exit, then OK to the exit question
};

struct Case {
    const char* name;
    std::function<void(TollvaneTest&)> prepare;
    Drive drive;
    // The box the user reads: at start, on Format, from the tray, or the exit
    // question; for a broken skin, what it says is at fault; for the log-in
    // program, its words (its line breaks are its own).
    std::string box;
    // The text holds a run too long for a line of the box: the box breaks it
    // where the screen needs, and is read without its line breaks.
    bool longRun = false;
};

// The scratch copy of the shipped skin with one of its lines changed.
void BreakSkin(TollvaneTest& t, const std::string& from, const std::string& to) {
    const std::string ini = t.Program("Skins\\Default\\Default.ini");
    const std::string text = ReadFile(ini);
    ASSERT_NE(std::string::npos, text.find(from)) << from;
    WriteFile(ini, ReplaceLine(text, from, to));
}

std::string Lines(int n, const char* line) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

// A zone image of the first disk that lost its data: the header promises more than the file holds.
std::string DamagedImage(int n) {
    ZoneImageHeader h = {};
    strcpy(h.vendor, "USB-DISK");
    strcpy(h.product, "QUARVEL_FLASHUSB");
    strcpy(h.serial, "SERIAL0000");
    snprintf(h.timeStamp, sizeof(h.timeStamp), "200408231530%05d", n);
    h.count = 1;
    h.zoneNumbers[0] = 1;
    h.sizes[0] = 4096;
    return std::string(reinterpret_cast<const char*>(&h), sizeof(h)) + "short";
}

void Click(HWND dlg, int id) {
    ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

const char kExitQuestion[] = "Do you want to exit the program? ";

// The program's English language file with one line changed.
void ChangeEnglish(TollvaneTest& t, const std::string& from, const std::string& to) {
    const std::string ini = t.Program("Languages\\English.ini");
    WriteFile(ini, ReplaceLine(ReadFile(ini), from, to));
}

// The log-in program's "no disk" text in the manager's language, which it
// finds through the manager's folder in the registry.
void ChangeLoginMessage(TollvaneTest& t, const std::string& to) {
    ChangeEnglish(t, "16404=Device Handle is invalid, can't open device", "16404=" + to);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kIdentityKey, 0, KEY_SET_VALUE, &key));
    const std::string dir = t.Program();
    ::RegSetValueExA(key, "Install_Dir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                     static_cast<DWORD>(dir.size() + 1));
    ::RegCloseKey(key);
}

// A text's words, whatever breaks them.
std::string Words(const std::string& text) {
    std::string words;
    for (char ch : text) {
        const bool blank = isspace(static_cast<unsigned char>(ch)) != 0;
        if (blank && (words.empty() || words.back() == ' ')) continue;
        words += blank ? ' ' : ch;
    }
    if (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
}

// The user's right click on the tray icon of the program.
void RightClickTray(DWORD pid) {
    HWND tray = WaitForProcessWindowOfClass(pid, nullptr, "Tollvane Tray Menu Window", true, kEnd);
    ASSERT_NE(nullptr, tray) << "no tray window";
    ::PostMessageA(tray, WM_TRAY_NOTIFY, IDI_TRAY_ICON, WM_RBUTTONUP);
}

void Key(HWND menu, UINT key) {
    ::PostMessageA(menu, WM_KEYDOWN, key, 0);
    ::PostMessageA(menu, WM_KEYUP, key, 0xC0000000);
}

// The box: all of it inside the screen's work area, its button included.
void ExpectOnTheScreen(HWND box) {
    RECT work = {}, rect = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(box, &rect);
    EXPECT_TRUE(rect.top >= work.top && rect.bottom <= work.bottom)
        << "the box runs from " << rect.top << " to " << rect.bottom << " on a work area from " << work.top
        << " to " << work.bottom;
    EXPECT_TRUE(rect.left >= work.left && rect.right <= work.right)
        << "the box runs from " << rect.left << " to " << rect.right << " on a work area from " << work.left
        << " to " << work.right;
}

// A run of n characters without a blank, as a file name or a careless translation has.
std::string LongRun(size_t n) {
    std::string run;
    for (size_t i = 0; i < n; ++i)
        run += static_cast<char>(i % 10 == 9 ? '0' + (i / 10) % 10 : 'a' + i % 26);
    return run;
}

// A text without its line breaks.
std::string Unbroken(const std::string& text) {
    std::string unbroken;
    for (char ch : text)
        if (ch != '\r' && ch != '\n') unbroken += ch;
    return unbroken;
}

// The box's text as the case reads it: whole, or without line breaks.
std::string AsRead(const Case& c, const std::string& text) {
    return c.longRun ? Unbroken(text) : text;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Boxes that showed only a number: the program's own English text.
        {"no Setting.dat", [](TollvaneTest& t) { ::DeleteFileA(t.Program("Setting.dat").c_str()); },
         Drive::kBox, "Setting file not found (Setting.dat). "},
        {"a language file of another language",
         [](TollvaneTest& t) { ChangeEnglish(t, "LangCode=1033", "LangCode=1031"); }, Drive::kClose,
         kExitQuestion},
        // A language text that shows nothing: the English text instead.
        {"a message of 900 line breaks",
         [](TollvaneTest& t) {
             ChangeEnglish(t, "16555=Do you want to exit the program?", "16555=" + Lines(900, "\\n"));
         },
         Drive::kClose, kExitQuestion},
        // Twenty zone images of this disk that lost their data, as ended saves leave them: set
        // aside (never deleted), and one box that names them and the folder, its sentence once.
        {"twenty damaged zone images",
         [](TollvaneTest& t) {
             ::CreateDirectoryA(t.Program("Temp").c_str(), nullptr);
             for (int i = 0; i < 20; ++i)
                 WriteFile(t.Program("Temp\\damaged" + std::to_string(i) + ".img"), DamagedImage(i));
         },
         Drive::kFormatThenClose,
         "These copies of the private zone cannot be put back, and were moved to Temp\\Set aside\\:\n\n"},
        // The log-in program with a text in the manager's language that shows
        // no word (its own English instead), or more lines than the screen holds.
        {"an empty text for the log-in program", [](TollvaneTest& t) { ChangeLoginMessage(t, ""); },
         Drive::kLogin, "Plug In Device!"},
        {"a text of 300 line breaks for the log-in program",
         [](TollvaneTest& t) { ChangeLoginMessage(t, Lines(300, "\\n")); }, Drive::kLogin, "Plug In Device!"},
        {"a text of one line break for the log-in program",
         [](TollvaneTest& t) { ChangeLoginMessage(t, " \\n "); }, Drive::kLogin, "Plug In Device!"},
        {"a text of sixty lines for the log-in program",
         [](TollvaneTest& t) { ChangeLoginMessage(t, Lines(60, "xy\\n")); }, Drive::kLogin, Lines(60, "xy ")},
        // Texts with a run of 200 or more characters without a blank: each box breaks it
        // and fits the screen (the manager's boxes show 255 characters of a text).
        {"a run of 300 characters in the exit question",
         [](TollvaneTest& t) {
             ChangeEnglish(t, "16555=Do you want to exit the program?", "16555=" + LongRun(300));
         },
         Drive::kClose, LongRun(255) + " ", true},
        {"a run of 300 characters in the start's library box",
         [](TollvaneTest& t) {
             ChangeEnglish(t, "16401=DLL(QrvlLibX.dll) Loading error.", "16401=" + LongRun(300));
             ::DeleteFileA(t.Program("QrvlLibX.dll").c_str());
         },
         Drive::kBox, LongRun(255) + " ", true},
        {"a run of 300 characters for the log-in program",
         [](TollvaneTest& t) { ChangeLoginMessage(t, LongRun(300)); }, Drive::kLogin, LongRun(259), true},
        {"a skin picture of a name of 200 characters",
         [](TollvaneTest& t) { BreakSkin(t, "16032=btn_text.bmp,", "16032=" + LongRun(200) + ".bmp,"); },
         Drive::kBoxThenClose, "( id = 16032: " + LongRun(200) + ".bmp)", true},
        // No language file: the menus in the program's English, with Exit; one
        // box that says what is missing, at the first right click only.
        {"no language file",
         [](TollvaneTest& t) { ::DeleteFileA(t.Program("Languages\\English.ini").c_str()); },
         Drive::kTrayExit, "The Languages folder holds no language file that can be read. "},
        {"no language folder",
         [](TollvaneTest& t) {
             ::DeleteFileA(t.Program("Languages\\English.ini").c_str());
             ::RemoveDirectoryA(t.Program("Languages").c_str());
         },
         Drive::kTrayExit, "Language directory not found. "},
        // Broken skins: one box that names the file and the entry at fault, then the template's look.
        {"a skin without its section", [](TollvaneTest& t) { BreakSkin(t, "[TOLLVANE]", "[ELSEWHERE]"); },
         Drive::kBoxThenClose, "Skin data load error ( id = 16030)"},
        {"a skin with keys missing",
         [](TollvaneTest& t) {
             BreakSkin(t, "16033=btn_text.bmp,0,0,416,28,128,134,Arial,8,1,0,1B2A3A,1,C,N,0", "");
             BreakSkin(t, "16040=16,78,216,16,Arial,8,0,0,1B2A3A,0,L", "");
         },
         Drive::kBoxThenClose, "Skin data load error ( id = 16033)"},
        {"a button image that is not there",
         [](TollvaneTest& t) { BreakSkin(t, "16032=btn_text.bmp,", "16032=nowhere\\btn_text.bmp,"); },
         Drive::kBoxThenClose, "Skin image file path error ( id = 16032: nowhere\\btn_text.bmp)"},
        {"a button at the lowest number",
         [](TollvaneTest& t) { BreakSkin(t, "416,28,352,134,", "416,28,-2147483648,-2147483648,"); },
         Drive::kBoxThenClose, "Skin control outside the window ( id = 16037)"},
        {"a text far off",
         [](TollvaneTest& t) { BreakSkin(t, "16041=240,78,", "16041=2000000000,2000000000,"); },
         Drive::kBoxThenClose, "Skin control outside the window ( id = 16041)"},
        {"a skin without its background",
         [](TollvaneTest& t) { ::DeleteFileA(t.Program("Skins\\Default\\back_main.bmp").c_str()); },
         Drive::kBoxThenClose, "Skin image file path error ( id = main: back_main.bmp)"},
        // Controls of size 0 would not show at all.
        {"a button strip of size 0",
         [](TollvaneTest& t) {
             BreakSkin(t, "16032=btn_text.bmp,0,0,416,28,", "16032=btn_text.bmp,0,0,0,0,");
         },
         Drive::kBoxThenClose, "Skin control of size 0 ( id = 16032)"},
        {"a text at 0,0 of size 0",
         [](TollvaneTest& t) { BreakSkin(t, "16040=16,78,216,16,", "16040=0,0,0,0,"); }, Drive::kBoxThenClose,
         "Skin control of size 0 ( id = 16040)"},
        {"a width that is not a number",
         [](TollvaneTest& t) {
             BreakSkin(t, "16039=progress.bmp,0,0,440,18,", "16039=progress.bmp,0,0,wide,18,");
         },
         Drive::kBoxThenClose, "Skin control of size 0 ( id = 16039)"},
        {"a slider of height 0",
         [](TollvaneTest& t) { BreakSkin(t, "16038=16,40,440,30,0", "16038=16,40,440,0,0"); },
         Drive::kBoxThenClose, "Skin control of size 0 ( id = 16038)"},
        // The notices' section: one box that names it, then the built-in notices.
        {"notices without their title font",
         [](TollvaneTest& t) { BreakSkin(t, "16154=Arial,9,", "Unused=Arial,9,"); }, Drive::kSkinnedThenBox,
         "Skin data load error ( id = 16154)"},
        {"notices whose close button is not there",
         [](TollvaneTest& t) { BreakSkin(t, "Close=popup_close.bmp,", "Close=nowhere.bmp,"); },
         Drive::kSkinnedThenBox, "Skin image file path error ( id = Close: nowhere.bmp)"},
        {"notice texts of size 0",
         [](TollvaneTest& t) { BreakSkin(t, "16155=58,38,152,50", "16155=58,38,0,0"); },
         Drive::kSkinnedThenBox, "Skin control of size 0 ( id = 16155)"},
        // A skin broken in the window and in the notices: one box, the window's.
        {"a skin broken twice",
         [](TollvaneTest& t) {
             BreakSkin(t, "16033=btn_text.bmp,0,0,416,28,128,134,Arial,8,1,0,1B2A3A,1,C,N,0", "");
             BreakSkin(t, "16154=Arial,9,", "Unused=Arial,9,");
         },
         Drive::kBoxThenClose, "Skin data load error ( id = 16033)"},
    };
    return cases;
}

// Each case a test of its own, so that the entries that run the program's
// tests share them out.
class HostileFilesTest : public TollvaneTest, public ::testing::WithParamInterface<size_t> {};

// The case's name as a test name: "no Setting.dat" is NoSettingdat.
std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = Cases()[info.param].name; *p; ++p) {
        if (!isalnum(static_cast<unsigned char>(*p))) {
            upper = *p == ' ';
            continue;
        }
        name += upper ? static_cast<char>(toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
    }
    return name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachEndsWithTheWindowOrOneClearBox, HostileFilesTest,
                         ::testing::Range<size_t>(0, Cases().size()), CaseName);

TEST_P(HostileFilesTest, File) {
    const Case& c = Cases()[GetParam()];
    // The log-in program is to find no disk; the manager one with a security zone.
    if (c.drive != Drive::kLogin) AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    if (c.drive == Drive::kBoxThenClose || c.drive == Drive::kSkinnedThenBox)
        UseSkin("Default", "Default.ini");
    c.prepare(*this);
    Child program;
    if (c.drive == Drive::kLogin) {
        ASSERT_TRUE(program.Start(Program("Kestrune.exe"), "Q:")) << "error " << ::GetLastError();
    } else {
        ASSERT_TRUE(program.Start(Program("Tollvane.exe"))) << "error " << ::GetLastError();
    }
    const DWORD pid = program.pi.dwProcessId;
    const char* title = c.drive == Drive::kLogin ? "Kestrune" : "Tollvane";
    HWND first = WaitForProcessWindow(pid, title, kEnd);
    ASSERT_NE(nullptr, first) << "no window";
    if (c.drive == Drive::kBox || c.drive == Drive::kLogin) {
        if (c.drive == Drive::kLogin && !c.longRun)
            EXPECT_EQ(Words(c.box), Words(BoxText(first)));
        else
            EXPECT_EQ(AsRead(c, c.box), AsRead(c, BoxText(first)));
        ExpectOnTheScreen(first);
        qvtest::SaveScreenshot(first, "hostile-box-" + std::to_string(GetParam()));
        EXPECT_EQ(nullptr, WaitForProcessWindow(pid, title, 500, first)) << "a second box";
        ::PostMessageA(first, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program.Wait(kEnd)) << "the program did not end";
        return;
    }
    if (c.drive == Drive::kBoxThenClose) {
        const std::string text = AsRead(c, BoxText(first));
        EXPECT_NE(std::string::npos, text.find("Skins\\Default\\Default.ini")) << text;
        EXPECT_NE(std::string::npos, text.find(AsRead(c, c.box))) << text;
        ExpectOnTheScreen(first);
        if (c.longRun) qvtest::SaveScreenshot(first, "hostile-box-" + std::to_string(GetParam()));
        ::PostMessageA(first, WM_COMMAND, IDOK, 0);
        HWND box = first;
        first = WaitForProcessWindow(pid, title, kEnd, box);
        ASSERT_NE(nullptr, first) << "no window after the box";
        ASSERT_NE(nullptr, ::GetDlgItem(first, IDC_MAIN_TOTAL)) << "not the main window: " << BoxText(first);
        // The notices are dressed once the window has shown: their box would come then.
        EXPECT_EQ(nullptr, WaitForProcessWindow(pid, title, 1000, first)) << "a second box";
        // The template's look: its frame, no shape, none of the skin's own buttons.
        EXPECT_NE(0, ::GetWindowLongA(first, GWL_STYLE) & WS_CAPTION);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(ERROR, ::GetWindowRgn(first, region));
        ::DeleteObject(region);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(first, IDC_MAIN_SKIN)));
        ::RedrawWindow(first, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::Sleep(300);
        qvtest::SaveScreenshot(first, "hostile-skin-" + std::to_string(GetParam()));
    }
    HWND earlyBox = nullptr;
    if (c.drive == Drive::kSkinnedThenBox && !::GetDlgItem(first, IDC_MAIN_TOTAL)) {
        // The notices' box follows the window's first paint: a search that looked late
        // can meet the box before the window.
        earlyBox = first;
        first = WaitForProcessWindow(pid, title, kEnd, earlyBox);
        ASSERT_NE(nullptr, first) << "no window beside the box";
    }
    ASSERT_NE(nullptr, ::GetDlgItem(first, IDC_MAIN_TOTAL)) << "not the main window: " << BoxText(first);
    if (c.drive == Drive::kSkinnedThenBox) {
        HWND box = earlyBox ? earlyBox : WaitForProcessWindow(pid, title, kEnd, first);
        ASSERT_NE(nullptr, box) << "no box";
        const std::string text = BoxText(box);
        EXPECT_NE(std::string::npos, text.find("Skins\\Default\\Default.ini")) << text;
        EXPECT_NE(std::string::npos, text.find(c.box)) << text;
        qvtest::SaveScreenshot(box, "hostile-box-" + std::to_string(GetParam()));
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (DWORD waited = 0; ::IsWindow(box) && waited < kEnd; waited += 100)
            ::Sleep(100);
        HWND second = WaitForProcessWindow(pid, title, 1000, first);
        EXPECT_EQ(nullptr, second) << "a second box: " << BoxText(second);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(ERROR, ::GetWindowRgn(first, region)) << "the window keeps its skin";
        ::DeleteObject(region);
    }
    if (c.drive == Drive::kTrayExit) {
        EXPECT_EQ(nullptr, WaitForProcessWindow(pid, title, 500, first)) << "a box at start";
        RightClickTray(pid);
        HWND box = WaitForProcessWindow(pid, title, kEnd, first);
        ASSERT_NE(nullptr, box) << "no box on the first right click";
        EXPECT_EQ(c.box, BoxText(box));
        qvtest::SaveScreenshot(box, "hostile-box-" + std::to_string(GetParam()));
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        HWND menu = WaitForProcessWindowOfClass(pid, "#32768", "", false, kEnd);
        ASSERT_NE(nullptr, menu) << "no menu after the box";
        Key(menu, VK_ESCAPE);
        for (DWORD waited = 0; ::IsWindowVisible(menu) && waited < kEnd; waited += 100)
            ::Sleep(100);
        RightClickTray(pid);
        menu = WaitForProcessWindowOfClass(pid, "#32768", "", false, kEnd);
        ASSERT_NE(nullptr, menu) << "no menu on the second right click";
        EXPECT_EQ(nullptr, WaitForProcessWindow(pid, title, 300, first)) << "the box again";
        qvtest::SaveScreenshot(menu, "hostile-tray-menu-" + std::to_string(GetParam()));
        // Up from no row is the last row: Exit.
        Key(menu, VK_UP);
        Key(menu, VK_RETURN);
        HWND question = WaitForProcessWindow(pid, "Tollvane", kEnd, first);
        ASSERT_NE(nullptr, question) << "no exit question";
        EXPECT_EQ(kExitQuestion, BoxText(question));
        ::PostMessageA(question, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program.Wait(kEnd)) << "the program did not end";
        return;
    }
    if (c.drive == Drive::kFormatThenClose) {
        ::PostMessageA(first, WM_COMMAND, ID_FORMAT, 0);
        HWND box = WaitForProcessWindow(pid, "Tollvane", kEnd, first);
        ASSERT_NE(nullptr, box) << "no box on Format";
        const std::string text = BoxText(box);
        EXPECT_EQ(0u, text.find(c.box)) << text;
        // Ten names at most, then an ellipsis.
        size_t names = 0;
        for (size_t at = text.find(".img"); at != std::string::npos; at = text.find(".img", at + 1))
            ++names;
        EXPECT_EQ(10u, names) << text;
        EXPECT_EQ(text.size() - 4, text.rfind("\n...")) << text;
        EXPECT_EQ(text.find("were moved"), text.rfind("were moved")) << "said twice: " << text;
        EXPECT_TRUE(FilesIn(Program("Temp\\")).empty()) << "and set aside";
        EXPECT_EQ(20u, FilesIn(Program("Temp\\Set aside\\")).size()) << "never deleted";
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        HWND format = WaitForProcessWindow(pid, "Format", kEnd);
        ASSERT_NE(nullptr, format) << "no format dialog after the box";
        Click(format, IDC_FORMAT_CANCEL);
        for (DWORD waited = 0; ::IsWindow(format) && waited < kEnd; waited += 100)
            ::Sleep(100);
    }
    ::PostMessageA(first, WM_CLOSE, 0, 0);
    HWND question = WaitForProcessWindow(pid, "Tollvane", kEnd, first);
    ASSERT_NE(nullptr, question) << "no exit question";
    EXPECT_EQ(AsRead(c, c.drive == Drive::kClose ? c.box : kExitQuestion), AsRead(c, BoxText(question)));
    ExpectOnTheScreen(question);
    if (c.drive == Drive::kClose && c.longRun)
        qvtest::SaveScreenshot(question, "hostile-box-" + std::to_string(GetParam()));
    ::PostMessageA(question, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(program.Wait(kEnd)) << "the program did not end";
}
