// The skins: the chooser lists and previews the installed skins, another
// skin restarts the real program in it, and the main window in a skin has its
// run-time buttons and the shape of its background.
#include <algorithm>
#include <fstream>
#include <map>

#include "Messages.h"
#include "SkinChooserDlg.h"
#include "TollvaneDlg.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "qvtest/syscolors.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string SkinSetting(TollvaneTest& t, const char* key) {
    char value[260] = {};
    ::GetPrivateProfileStringA("Skin", key, "?", value, sizeof(value), t.Program("Setting.dat").c_str());
    return value;
}

// The skin chooser of this thread, when one is up.
CSkinChooserDlg* FindChooser() {
    for (HWND hwnd : qvtest::ThreadWindows()) {
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, IDC_SKIN_LIST))
            return dynamic_cast<CSkinChooserDlg*>(CWnd::FromHandlePermanent(hwnd));
    }
    return nullptr;
}

std::vector<std::string> Items(CSkinChooserDlg& dlg) {
    std::vector<std::string> items;
    CListBox* list = static_cast<CListBox*>(dlg.GetDlgItem(IDC_SKIN_LIST));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        items.push_back(static_cast<LPCSTR>(text));
    }
    return items;
}

std::string SelectedItem(CSkinChooserDlg& dlg) {
    const std::vector<std::string> items = Items(dlg);
    const int i = static_cast<int>(dlg.SendDlgItemMessage(IDC_SKIN_LIST, LB_GETCURSEL, 0, 0));
    return i >= 0 && i < static_cast<int>(items.size()) ? items[i] : "(none)";
}

// Selects list item i as a click does: the selection, then its notification.
void SelectItem(CSkinChooserDlg& dlg, int i) {
    HWND list = ::GetDlgItem(dlg.m_hWnd, IDC_SKIN_LIST);
    ::SendMessageA(list, LB_SETCURSEL, i, 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SKIN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Select(CSkinChooserDlg& dlg, const std::string& title) {
    const std::vector<std::string> items = Items(dlg);
    const auto at = std::find(items.begin(), items.end(), title);
    ASSERT_NE(items.end(), at) << title << " is not listed";
    SelectItem(dlg, static_cast<int>(at - items.begin()));
}

std::string InfoText(CSkinChooserDlg& dlg) {
    CString text;
    dlg.GetDlgItemText(IDC_SKIN_INFO, text);
    return static_cast<LPCSTR>(text);
}

CSize PictureSize(CSkinChooserDlg& dlg) {
    auto* picture =
        dynamic_cast<CSkinPicture*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_SKIN_PICTURE)));
    return picture ? picture->GetImageSize() : CSize(-1, -1);
}

// Opens the chooser from the main window (by its command, or by the skin
// button) and runs check inside it; a check that leaves it open cancels it.
void WithChooser(CTollvaneDlg& main, const std::function<void(CSkinChooserDlg&)>& check,
                 bool byButton = false) {
    bool seen = false;
    qvtest::ActionScope actions;
    qvtest::RunWhen([] { return FindChooser() != nullptr; },
                    [&] {
                        CSkinChooserDlg* dlg = FindChooser();
                        if (!dlg) return;
                        seen = true;
                        HWND hwnd = dlg->m_hWnd;
                        qvtest::PumpFor(50);
                        check(*dlg);
                        if (::IsWindow(hwnd) && FindChooser() == dlg && dlg->ContinueModal())
                            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SKIN_CANCEL, BN_CLICKED), 0);
                    });
    if (byButton)
        main.SendDlgItemMessage(IDC_MAIN_SKIN, BM_CLICK, 0, 0);
    else
        main.SendMessage(WM_COMMAND, ID_SKIN, 0);
    EXPECT_TRUE(seen) << "no skin chooser came up";
}

void Apply(CSkinChooserDlg& dlg) {
    dlg.SendDlgItemMessage(IDC_SKIN_APPLY, BM_CLICK, 0, 0);
}

// The pixels of a bitmap file, 0x00RRGGBB, top-down.
std::vector<uint32_t> LoadPixels(const std::string& path, int& width, int& height) {
    std::vector<uint32_t> pixels;
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) return pixels;
    BITMAP bm = {};
    ::GetObjectA(bitmap, sizeof(bm), &bm);
    width = bm.bmWidth;
    height = bm.bmHeight;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    pixels.resize(static_cast<size_t>(width) * height);
    HDC dc = ::GetDC(nullptr);
    ::GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(bitmap);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// A control's place in the dialog's client area.
CRect PlaceOf(CWnd& dlg, int id) {
    CRect rect;
    ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &rect);
    ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The shown tooltip window of this thread and the text it shows; null and
// empty when none is shown.
HWND ShownToolTip(std::string& text) {
    HWND found = nullptr;
    for (HWND hwnd : qvtest::ThreadWindows()) {
        char name[64] = "";
        ::GetClassNameA(hwnd, name, sizeof(name));
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && ::IsWindowVisible(hwnd)) {
            found = hwnd;
            break;
        }
    }
    text.clear();
    if (!found) return nullptr;
    char buffer[256] = "";
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    if (::SendMessageA(found, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) {
        tool.lpszText = buffer;
        ::SendMessageA(found, TTM_GETTEXTA, sizeof(buffer), reinterpret_cast<LPARAM>(&tool));
    }
    text = buffer;
    return found;
}

// Pumps as the dialog's modal loop does, each message through the window
// chain's PreTranslateMessage first (which hands mouse moves to tooltips).
bool PumpAsModal(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms) return false;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
    return true;
}

// The copy of the program that a restart started: its main window, and its
// end through Close and OK on the exit question.
void EndRestartedProgram(bool wantSkinned) {
    // Clear of the window, so that no button shows the pointer over it.
    ::SetCursorPos(1010, 750);
    HWND main = WaitForProcessWindow(0, "Tollvane");
    ASSERT_NE(nullptr, main) << "no program came up after the restart";
    Child restarted;
    ASSERT_TRUE(restarted.Attach(main));
    EXPECT_NE(nullptr, ::GetDlgItem(main, IDC_MAIN_ZONEBAR))
        << "the new copy shows its main window, not a refusal";
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const bool shaped = ::GetWindowRgn(main, region) != ERROR;
    ::DeleteObject(region);
    EXPECT_EQ(wantSkinned, shaped) << "the window region of the restarted program";
    ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::Sleep(300);
    qvtest::SaveScreenshot(main, wantSkinned ? "restarted-skinned" : "restarted-unskinned");
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    HWND question = WaitForProcessWindow(restarted.pi.dwProcessId, "Tollvane", 10000, main);
    ASSERT_NE(nullptr, question) << "no exit question";
    EXPECT_EQ("Do you want to exit the program? ", BoxText(question));
    ::PostMessageA(question, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(restarted.Wait(10000)) << "the restarted program did not end";
}

// The program on a disk, in the Default skin, with no box recorded yet.
class SkinTest : public TollvaneTest {
protected:
    void Prepare(Layout layout = Layout::NormalSecurity) {
        AddDisk(layout);
        WriteIdentity("0000");
        UseSkin("Default", "Default.ini");
        boxes.Clear();
    }
    // The same from a fresh scratch folder, for each case of a table.
    void PrepareAgain() {
        TearDown();
        SetUp();
        Prepare();
    }
};

}  // namespace

// The chooser lists "No Skin" and the skins of the sub-folders of Skins\,
// preselects the skin in use and shows what is selected; a skin without a
// picture is selected and shows that it cannot be used. Cancel stores nothing.
TEST_F(SkinTest, SkinChooserListsAndShowsTheSkins) {
    Prepare();
    const std::string skins = Program("Skins\\");
    WriteText(skins + "Loose.ini", "[SKIN_INFO]\r\nTitle=Loose\r\n");
    for (const char* folder : {"Bare", "Plain", "TwinA", "TwinB"})
        ::CreateDirectoryA((skins + folder).c_str(), nullptr);
    WriteText(
        skins + "Bare\\Bare.ini",
        "[SKIN_INFO]\r\nTitle=Bare\r\nScreenshot=gone.bmp\r\n[TOLLVANE]\r\nmain=missing.bmp,FF00FF\r\n");
    WriteText(skins + "Plain\\Plain.ini",
              "[SKIN_INFO]\r\nTitle=Plain\r\n[TOLLVANE]\r\nmain=back.bmp,FF00FF\r\n");
    ::CopyFileA((skins + "Default\\back_main.bmp").c_str(), (skins + "Plain\\back.bmp").c_str(), FALSE);
    for (const char* twin : {"TwinA", "TwinB"})
        WriteText(skins + twin + "\\Twin.ini", std::string("[SKIN_INFO]\r\nTitle=Twin\r\nAuthor=") + twin +
                                                   "\r\nScreenshot=..\\Ember\\preview.bmp\r\n");

    bool checked = false;
    Run([&](CTollvaneDlg& main) {
        WithChooser(main, [&](CSkinChooserDlg& dlg) {
            checked = true;
            std::vector<std::string> items = Items(dlg);
            ASSERT_FALSE(items.empty());
            EXPECT_EQ("No Skin", items[0]);
            std::sort(items.begin() + 1, items.end());
            EXPECT_EQ(
                (std::vector<std::string>{"No Skin", "Bare", "Default", "Ember", "Plain", "Twin", "Twin"}),
                items)
                << "an INI directly in Skins\\ is no skin";
            EXPECT_EQ("Default", SelectedItem(dlg)) << "the skin in use is preselected";
            EXPECT_EQ(0u, InfoText(dlg).find("Title:Default\r\nAuthor:Tollvane team\r\n")) << InfoText(dlg);

            struct Row {
                const char* select;
                std::string info;      // the information shown after it
                CSize picture;         // the picture's size
                const char* selected;  // the file of the selection record, "" for none
            };
            const std::string ember =
                "Title:Ember\r\nAuthor:Tollvane team\r\nComment:Graphite windows with cut corners, amber "
                "accents "
                "and light text.\r\nHomepage:https://tollvane.example/skins\r\nVersion:1.0";
            const Row rows[] = {
                {"Ember", ember, CSize(236, 88), "Ember\\Ember.ini"},
                {"Bare", static_cast<LPCSTR>(app->GetMessageText(kMsgSkinUnusable)), CSize(0, 0),
                 "Bare\\Bare.ini"},
                {"Plain", "Title:Plain\r\nAuthor:\r\nComment:\r\nHomepage:\r\nVersion:", CSize(472, 176),
                 "Plain\\Plain.ini"},
                {"No Skin", "No Skin", CSize(200, 120), ""},
            };
            for (const Row& row : rows) {
                SCOPED_TRACE(row.select);
                Select(dlg, row.select);
                EXPECT_EQ(row.info, InfoText(dlg));
                EXPECT_EQ(row.picture, PictureSize(dlg));
                const SkinInfo& chosen = dlg.GetSelectedSkin();
                const std::string path = chosen.skinPath;
                if (row.selected[0]) {
                    EXPECT_EQ(skins + row.selected, path);
                } else {
                    EXPECT_EQ(std::string(sizeof(SkinInfo), '\0'),
                              std::string(reinterpret_cast<const char*>(&chosen), sizeof(SkinInfo)))
                        << "No Skin is an all-zero record";
                }
            }

            // Of two skins with one title, either entry shows and chooses the one loaded last.
            std::string lastTwin;
            for (const SkinInfo& s : dlg.GetSkins())
                if (std::string(s.title) == "Twin") lastTwin = s.skinPath;
            items = Items(dlg);
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i] != "Twin") continue;
                SelectItem(dlg, static_cast<int>(i));
                EXPECT_EQ(lastTwin, std::string(dlg.GetSelectedSkin().skinPath)) << "item " << i;
            }
        });
        EXPECT_TRUE(main.ContinueModal()) << "Cancel keeps the program running";
        EXPECT_EQ(0u, boxes.Count());
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ("Default", SkinSetting(*this, "Name"));
    EXPECT_EQ("Default.ini", SkinSetting(*this, "File"));
}

// Apply takes the highlighted skin: one that cannot be shown (its pictures
// missing, or its file without a title since it was listed) is not exchanged
// for the one highlighted before; Apply says it cannot be used, the chooser
// stays, and nothing is stored.
TEST_F(SkinTest, ApplyTakesTheHighlightedSkinOrSaysItCannotBeUsed) {
    const struct Case {
        const char* name;
        const char* ini;
        const char* text;  // written after the chooser listed the skin
    } cases[] = {
        {"no picture loads",
         "[SKIN_INFO]\r\nTitle=Bare\r\nScreenshot=gone.bmp\r\n[TOLLVANE]\r\nmain=bad.bmp,FF00FF\r\n",
         nullptr},
        {"its title gone", "[SKIN_INFO]\r\nTitle=Bare\r\nScreenshot=..\\Ember\\preview.bmp\r\n",
         "[SKIN_INFO]\r\nScreenshot=..\\Ember\\preview.bmp\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareAgain();
        const std::string skins = Program("Skins\\");
        ::CreateDirectoryA((skins + "Bare").c_str(), nullptr);
        WriteText(skins + "Bare\\Bare.ini", c.ini);
        WriteText(skins + "Bare\\bad.bmp", "not a picture");
        bool stayed = false;
        std::string before, after;
        Run([&](CTollvaneDlg& main) {
            const std::string unusable = static_cast<LPCSTR>(app->GetMessageText(kMsgSkinUnusable));
            WithChooser(main, [&](CSkinChooserDlg& dlg) {
                if (c.text) WriteText(skins + "Bare\\Bare.ini", c.text);
                Select(dlg, "Ember");
                before = InfoText(dlg);
                Select(dlg, "Bare");
                after = InfoText(dlg);
                EXPECT_EQ(unusable, after);
                EXPECT_EQ(CSize(0, 0), PictureSize(dlg)) << "no picture of another skin";
                EXPECT_EQ(skins + "Bare\\Bare.ini", std::string(dlg.GetSelectedSkin().skinPath));
                dlg.RedrawWindow(nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                qvtest::SaveScreenshot(dlg.m_hWnd, "skin-chooser-unusable");
                boxes.Clear();
                Apply(dlg);
                stayed = ::IsWindowVisible(dlg.m_hWnd) && dlg.ContinueModal();
                const auto got = boxes.Boxes();
                ASSERT_EQ(1u, got.size());
                EXPECT_EQ(unusable + " ", got[0].text);
                EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), got[0].type & MB_ICONMASK);
            });
            EXPECT_TRUE(main.ContinueModal()) << "no restart";
        });
        EXPECT_TRUE(stayed) << "the chooser stays open";
        EXPECT_NE(before, after);
        EXPECT_EQ("Default", SkinSetting(*this, "Name"));
        EXPECT_EQ("Default.ini", SkinSetting(*this, "File"));
    }
}

// Apply with another skin stores it, frees the single-instance mutex and
// starts the real program again, which comes up in the new skin; this run ends.
TEST_F(SkinTest, ApplyingAnotherSkinRestartsTheProgramInIt) {
    struct Case {
        const char* choose;
        const char* name;
        const char* file;
        bool skinned;
    };
    const Case cases[] = {
        {"Ember", "Ember", "Ember.ini", true},
        {"No Skin", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        PrepareAgain();
        bool ended = false;
        Run([&](CTollvaneDlg& main) {
            WithChooser(main, [&](CSkinChooserDlg& dlg) {
                Select(dlg, c.choose);
                if (c.skinned) {
                    dlg.RedrawWindow(nullptr, nullptr,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    qvtest::SaveScreenshot(dlg.m_hWnd, "skin-chooser");
                }
                Apply(dlg);
            });
            ended = !main.ContinueModal();
        });
        EXPECT_TRUE(ended) << "this copy ends after the restart";
        EXPECT_EQ(c.name, SkinSetting(*this, "Name"));
        EXPECT_EQ(c.file, SkinSetting(*this, "File"));
        EXPECT_EQ(0u, boxes.Count());
        EndRestartedProgram(c.skinned);
    }
}

// What can go wrong on Apply: the choice cannot be stored (the program keeps
// its skin and runs on), or the new copy cannot start (this one still ends,
// after saying so).
TEST_F(SkinTest, SkinApplyFailuresAreReported) {
    // Held open without sharing, Setting.dat takes no writes.
    static HANDLE lock = INVALID_HANDLE_VALUE;
    struct Case {
        const char* name;
        void (*prepare)(TollvaneTest& t);
        void (*undo)(TollvaneTest& t);
        const char* box;  // "" for message 16666
        UINT icon;
        bool running;  // the program runs on
        const char* stored;
    };
    const Case cases[] = {
        {"no program file",
         [](TollvaneTest& t) {
             ::MoveFileA(t.Program("Tollvane.exe").c_str(), t.Program("Tollvane.old").c_str());
         },
         [](TollvaneTest&) {},
         "Application cannot be restarted automatically!\r\n\r\nPlease restart Tollvane manually.",
         MB_ICONWARNING, false, "Ember"},
        {"Setting.dat locked",
         [](TollvaneTest& t) {
             lock = ::CreateFileA(t.Program("Setting.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
         },
         [](TollvaneTest&) {
             ::CloseHandle(lock);
             lock = INVALID_HANDLE_VALUE;
         },
         "", MB_ICONERROR, true, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareAgain();
        bool running = false;
        std::string expected = c.box;
        Run([&](CTollvaneDlg& main) {
            if (expected.empty()) expected = static_cast<LPCSTR>(app->GetMessageText(kMsgSkinSave));
            c.prepare(*this);
            WithChooser(main, [&](CSkinChooserDlg& dlg) {
                Select(dlg, "Ember");
                Apply(dlg);
            });
            running = main.ContinueModal() != FALSE;
            c.undo(*this);
        });
        EXPECT_EQ(c.running, running);
        ASSERT_LE(1u, boxes.Count());
        const qvtest::RecordedBox box = boxes.Boxes()[0];
        EXPECT_NE(std::string::npos, box.text.find(expected)) << box.text;
        EXPECT_EQ(c.icon, box.type & MB_ICONMASK);
        EXPECT_EQ(c.stored, SkinSetting(*this, "Name"));
        const HWND other = WaitForProcessWindow(0, "Tollvane", 1000);
        EXPECT_EQ(nullptr, other) << "no second copy";
        Child stray;
        if (other) stray.Attach(other);
    }
}

// In a skin, the main window makes its title and its minimise, language and
// skin buttons, takes the shape of its background and paints it; the skin
// button opens the chooser (the skin in use again restarts nothing), and
// minimise hides the window.
TEST_F(SkinTest, SkinnedMainWindowHasItsButtonsAndShape) {
    Prepare();
    int width = 0, height = 0;
    const std::vector<uint32_t> back = LoadPixels(Program("Skins\\Default\\back_main.bmp"), width, height);
    ASSERT_FALSE(back.empty());
    // Unlike anything in the skin, so that a pixel of the system's colours shows.
    qvtest::SysColors colors({{COLOR_BTNFACE, RGB(0, 200, 0)}, {COLOR_WINDOW, RGB(200, 0, 200)}});
    Run([&](CTollvaneDlg& main) {
        for (int id : {IDC_MAIN_TITLE, IDC_MAIN_MINIMIZE, IDC_MAIN_LANGUAGE, IDC_MAIN_SKIN})
            EXPECT_NE(nullptr, main.GetDlgItem(id)) << "control " << id;

        CRgn region;
        region.CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(ERROR, main.GetWindowRgn(region));
        int wrong = 0;
        std::string first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool opaque = back[static_cast<size_t>(y) * width + x] != 0xFF00FF;
                if (opaque != (region.PtInRegion(x, y) != FALSE) && wrong++ == 0)
                    first =
                        std::to_string(x) + ", " + std::to_string(y) + (opaque ? " opaque" : " transparent");
            }
        EXPECT_EQ(0, wrong) << "pixels where region and background disagree; the first at " << first;
        CRect box;
        region.GetRgnBox(&box);
        EXPECT_EQ(CRect(0, 0, width, height), box);

        // Applied again, the skin leaves the window as it was.
        CRect skinButton;
        main.GetDlgItem(IDC_MAIN_SKIN)->GetWindowRect(&skinButton);
        main.ReapplySkin();
        CRect again;
        main.GetDlgItem(IDC_MAIN_SKIN)->GetWindowRect(&again);
        EXPECT_EQ(skinButton, again);
        CRgn after;
        after.CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(ERROR, main.GetWindowRgn(after));
        EXPECT_TRUE(after.EqualRgn(&region)) << "the window keeps its shape";

        main.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const qvtest::Capture shot = qvtest::CaptureWindow(main.m_hWnd);
        // Body, title band and margins that no control covers.
        for (POINT p : {POINT{8, 60}, POINT{300, 14}, POINT{200, 170}, POINT{236, 96}}) {
            const uint32_t want = back[static_cast<size_t>(p.y) * width + p.x];
            const COLORREF got = shot.At(p.x, p.y);
            const uint32_t rgb = (GetRValue(got) << 16) | (GetGValue(got) << 8) | GetBValue(got);
            EXPECT_EQ(want, rgb) << "pixel " << p.x << ", " << p.y;
        }

        WithChooser(
            main,
            [&](CSkinChooserDlg& dlg) {
                EXPECT_EQ("Default", SelectedItem(dlg));
                Apply(dlg);
            },
            true);
        EXPECT_TRUE(main.ContinueModal()) << "the skin in use again restarts nothing";
        EXPECT_EQ(nullptr, WaitForProcessWindow(0, "Tollvane", 500));

        EXPECT_TRUE(main.IsWindowVisible());
        main.SendDlgItemMessage(IDC_MAIN_MINIMIZE, BM_CLICK, 0, 0);
        qvtest::PumpFor(50);
        EXPECT_FALSE(main.IsWindowVisible()) << "minimise hides the window to the tray";
        EXPECT_TRUE(main.ContinueModal());
        EXPECT_EQ(0u, boxes.Count());
    });
}

// The skin's minimise, language and skin buttons are made 1 x 1 and sized by
// the skin: their tooltips show over the whole button under the real cursor.
TEST_F(SkinTest, SkinButtonsShowTheirToolTipsUnderTheCursor) {
    Prepare();
    Run([&](CTollvaneDlg& main) {
        main.SetForegroundWindow();
        main.SetActiveWindow();
        for (const auto& button :
             {std::make_pair(IDC_MAIN_SKIN, 16036u), std::make_pair(IDC_MAIN_MINIMIZE, 16031u),
              std::make_pair(IDC_MAIN_LANGUAGE, 16035u)}) {
            SCOPED_TRACE(button.first);
            const std::string want =
                static_cast<LPCSTR>(main.GetLanguageString(IDS_SECTION_TOLLVANE, button.second));
            ASSERT_FALSE(want.empty());
            CRect rect;
            main.GetDlgItem(button.first)->GetWindowRect(&rect);
            ASSERT_GT(rect.Width(), 4);
            // Away first, then onto the button, a little off its top left corner.
            ::SetCursorPos(rect.right + 200, rect.bottom + 200);
            std::string text;
            PumpAsModal([&] { return ShownToolTip(text) == nullptr; }, 2000);
            ::SetCursorPos(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
            const bool shown = PumpAsModal([&] { return ShownToolTip(text) != nullptr; }, 3000);
            EXPECT_TRUE(shown) << "no tooltip over the button";
            EXPECT_EQ(want, text);
            if (shown)
                qvtest::SaveScreenshot(::GetDesktopWindow(), "main-tooltip-" + std::to_string(button.first));
        }
        ::SetCursorPos(1010, 750);
        EXPECT_EQ(0u, boxes.Count());
    });
}

// A skin that cannot be had whole gives one box naming its file and the first
// entry at fault, and the main window its own look: frame, template size and
// control places.
TEST_F(SkinTest, ABrokenSkinGivesOneBoxAndTheTemplatesLook) {
    std::map<int, CRect> templatePlaces;
    CSize templateSize;
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& main) {
        for (int id = IDC_MAIN_LOGINOUT; id <= IDC_MAIN_FREE; ++id)
            if (id != IDC_MAIN_LANGUAGE && id != IDC_MAIN_SKIN) templatePlaces[id] = PlaceOf(main, id);
        CRect rect;
        main.GetWindowRect(&rect);
        templateSize = rect.Size();
    });
    const struct {
        const char* name;
        const char* from;  // a line of Default.ini
        const char* to;
        const char* fault;
    } cases[] = {
        {"no section of its own", "[TOLLVANE]", "[ELSEWHERE]", "Skin data load error ( id = 16030)"},
        {"the background missing", "main=back_main.bmp,FF00FF", "main=gone.bmp,FF00FF",
         "Skin image file path error ( id = main: gone.bmp)"},
        {"a button far off", "16034=btn_text.bmp,0,0,416,28,240,134,",
         "16034=btn_text.bmp,0,0,416,28,99999,134,", "Skin control outside the window ( id = 16034)"},
        {"the lowest number", "16037=btn_text.bmp,0,0,416,28,352,134,",
         "16037=btn_text.bmp,0,0,416,28,-2147483648,-2147483648,",
         "Skin control outside the window ( id = 16037)"},
        {"a negative place", "16041=240,78,", "16041=-240,78,",
         "Skin control outside the window ( id = 16041)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareAgain();
        const std::string ini = Program("Skins\\Default\\Default.ini");
        const std::string text = ReadFile(ini);
        ASSERT_NE(std::string::npos, text.find(c.from));
        WriteFile(ini, ReplaceLine(text, c.from, c.to));
        bool skinned = true;
        std::vector<qvtest::RecordedBox> startBoxes;
        Run([&](CTollvaneDlg& main) {
            startBoxes = boxes.Boxes();
            skinned = main.IsSkinned() != FALSE;
            EXPECT_NE(0, main.GetStyle() & WS_CAPTION) << "the template's frame";
            CRect rect;
            main.GetWindowRect(&rect);
            EXPECT_EQ(templateSize, rect.Size());
            for (const auto& place : templatePlaces)
                EXPECT_EQ(place.second, PlaceOf(main, place.first)) << "control " << place.first;
            for (int id : {IDC_MAIN_TITLE, IDC_MAIN_MINIMIZE, IDC_MAIN_LANGUAGE, IDC_MAIN_SKIN})
                EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(main.m_hWnd, id)))
                    << "the skin's own control " << id;
            // The disk figures in the dialog's font, not in the skin's.
            LOGFONT dialogFont = {};
            main.GetFont()->GetLogFont(&dialogFont);
            for (int id : {IDC_MAIN_TOTAL, IDC_MAIN_FREE}) {
                auto* text =
                    dynamic_cast<CSkinStatic*>(CWnd::FromHandlePermanent(::GetDlgItem(main.m_hWnd, id)));
                ASSERT_NE(nullptr, text);
                EXPECT_STREQ(dialogFont.lfFaceName, text->GetFontRecord().lfFaceName) << "control " << id;
                EXPECT_EQ(dialogFont.lfHeight, text->GetFontRecord().lfHeight) << "control " << id;
            }
            qvtest::SaveScreenshot(main.m_hWnd, "broken-skin-" + std::to_string(&c - cases));
        });
        EXPECT_FALSE(skinned);
        std::string texts;
        for (const qvtest::RecordedBox& box : startBoxes)
            texts += "[" + box.text + "] ";
        ASSERT_EQ(1u, startBoxes.size()) << "the start's boxes: " << texts;
        const std::string box = startBoxes[0].text;
        EXPECT_NE(std::string::npos, box.find("Default.ini")) << box;
        EXPECT_NE(std::string::npos, box.find(c.fault)) << box;
    }
}

// The format job owns the disk and the program: neither the Skin command nor
// the skin button opens the chooser meanwhile.
TEST_F(SkinTest, SkinCommandsWaitForTheFormatJob) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    Prepare(Layout::NormalOnly);
    Run([&](CTollvaneDlg& main) {
        main.SetFormatPlanProvider([](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            full = FALSE;
            return IDOK;
        });
        boxes.SetDefaultAnswer(IDOK);
        main.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        ASSERT_TRUE(main.IsJobRunning());
        int opened = 0;
        {
            // Should one open, it is closed again at once, so that the test goes on.
            qvtest::ActionScope actions;
            qvtest::RunWhen([] { return FindChooser() != nullptr; },
                            [&] {
                                if (CSkinChooserDlg* dlg = FindChooser()) {
                                    ++opened;
                                    dlg->EndDialog(IDCANCEL);
                                }
                            });
            main.SendMessage(WM_COMMAND, ID_SKIN, 0);
            main.SendDlgItemMessage(IDC_MAIN_SKIN, BM_CLICK, 0, 0);
        }
        EXPECT_EQ(0, opened);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !main.IsJobRunning(); }, 300000)) << "the job did not end";
        qvtest::PumpFor(200);
    });
    EXPECT_EQ("Default", SkinSetting(*this, "Name"));
}
