// The file dialog object: the request it builds, the path getters, the
// multiple-selection walk, and the system's dialogs driven as a user would.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "propgrid/OptionTreeFileDialog.h"
#include "propgrid/OptionTreeSystem.h"
#include "dialogs.h"
#include "host.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

using pgtest::Host;

// Puts raw bytes into the dialog's file-name buffer, as the system leaves them.
void FillBuffer(COptionTreeFileDialog& dlg, const char* bytes, size_t n) {
    // memcpy rather than a string copy, because the bytes hold zeros in the middle that must
    // arrive too. The caller keeps n within the dialog's buffer.
    std::memcpy(dlg.Request().lpstrFile, bytes, n);
}

// A dialog that was never given a name answers with empty strings and a null start position. For a
// given path the directory keeps its closing backslash, the drive has none, and a name without a
// dot has an empty extension.
TEST(FileDialogPaths, GettersSplitThePath) {
    COptionTreeFileDialog fresh;
    EXPECT_STREQ(fresh.GetFileTitle(), "");
    EXPECT_STREQ(fresh.GetFileExt(), "");
    EXPECT_STREQ(fresh.GetFileDir(), "");
    EXPECT_STREQ(fresh.GetFileDrive(), "");
    EXPECT_EQ(fresh.GetStartPosition(), nullptr);

    struct Case {
        const char* path;
        const char *ext, *dir, *drive, *title;
    } const cases[] = {
        {"C:\\data\\a.txt", "txt", "C:\\data\\", "C:", "a"},
        {"C:\\data\\readme", "", "C:\\data\\", "C:", "readme"},
    };
    for (const Case& c : cases) {
        // No dialog runs here: the name handed to the constructor is already the path that the
        // getters split.
        COptionTreeFileDialog dlg(TRUE, nullptr, c.path, 0, nullptr, nullptr);
        EXPECT_STREQ(dlg.GetPathName(), c.path);
        EXPECT_STREQ(dlg.GetFileExt(), c.ext) << c.path;
        EXPECT_STREQ(dlg.GetFileDir(), c.dir) << c.path;
        EXPECT_STREQ(dlg.GetFileDrive(), c.drive) << c.path;
        EXPECT_STREQ(dlg.GetFileTitle(), c.title) << c.path;
    }
}

// The system leaves several files as the folder, then each bare name, each ended by a zero, with
// one more zero after the last. The walk joins folder and name, and adds a backslash only where
// the folder lacks one: "C:\data" and "C:\" both give well-formed paths.
TEST(FileDialogPaths, MultipleSelectionWalk) {
    struct Case {
        const char* what;
        DWORD flags;
        const char* bytes;
        // The length is given because strlen would stop at the first inner zero. For two files in
        // a folder it is 8 + 6 + 6 + 1 = 21.
        size_t n;
        std::vector<std::string> expected;
    } const cases[] = {
        {"one file chosen", OFN_ALLOWMULTISELECT, "C:\\data\\a.txt\0\0", 16, {"C:\\data\\a.txt"}},
        {"two in a folder", OFN_ALLOWMULTISELECT, "C:\\data\0a.txt\0b.txt\0\0", 21, {"C:\\data\\a.txt", "C:\\data\\b.txt"}},
        {"two in the root", OFN_ALLOWMULTISELECT, "C:\\\0a.txt\0b.txt\0\0", 17, {"C:\\a.txt", "C:\\b.txt"}},
        {"no multiple selection", 0, "C:\\data\0a.txt\0\0", 15, {"C:\\data"}},
    };
    for (const Case& c : cases) {
        // The flags decide how the same buffer is read: without OFN_ALLOWMULTISELECT the walk
        // gives the first string, "C:\data", and ends.
        COptionTreeFileDialog dlg(TRUE, nullptr, "", c.flags, nullptr, nullptr);
        FillBuffer(dlg, c.bytes, c.n);
        std::vector<std::string> got;
        // The walk below stops after five paths, so one that never ends shows up as a wrong list
        // and not as a hanging test.
        POSITION pos = dlg.GetStartPosition();
        while (pos && got.size() < 5) got.push_back(static_cast<LPCSTR>(dlg.GetNextPathName(pos)));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The bars of the filter become zeros, and a filter with or without its last bar must end in the
// same double zero.
TEST(FileDialogRequest, FilterFlagsNameAndZeroedFields) {
    for (const char* filter : {"Text files|*.txt|", "Text files|*.txt"}) {
        COptionTreeFileDialog dlg(TRUE, "txt", "a.txt", OFN_FILEMUSTEXIST, filter, nullptr);
        // sizeof counts both closing zeros, 11 + 6 + 1 = 18 bytes, so memcmp also checks the end
        // of the list.
        static const char expected[] = "Text files\0*.txt\0";  // and the literal's own zero
        EXPECT_EQ(std::memcmp(dlg.Request().lpstrFilter, expected, sizeof(expected)), 0) << filter;
        // The constructor adds OFN_EXPLORER to the flags the caller passes.
        EXPECT_EQ(dlg.Request().Flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_EXPLORER));
    }

    // Both constructors start from a zeroed request, whatever the memory held.
    alignas(COptionTreeFileDialog) unsigned char raw[sizeof(COptionTreeFileDialog)];
    for (int form = 0; form < 2; ++form) {
        // With this fill, a pointer that a constructor forgets reads as non-null below.
        std::memset(raw, 0xCC, sizeof(raw));
        // Placement new builds the object on top of the filled bytes, so its destructor has to be
        // called by hand before the next round reuses them.
        COptionTreeFileDialog* dlg = form ? new (raw) COptionTreeFileDialog(FALSE, nullptr, "x", 0, "A|*.*|", nullptr)
                                          : new (raw) COptionTreeFileDialog;
        EXPECT_EQ(dlg->Request().lpfnHook, nullptr) << "form " << form;
        EXPECT_EQ(dlg->Request().lpTemplateName, nullptr) << "form " << form;
        EXPECT_EQ(dlg->Request().lpstrInitialDir, nullptr) << "form " << form;
        EXPECT_EQ(dlg->Request().lpstrCustomFilter, nullptr) << "form " << form;
        dlg->~COptionTreeFileDialog();
    }

    // A name longer than the buffer is not cut into another name.
    const std::string longName(300, 'n');
    COptionTreeFileDialog dlg(TRUE, nullptr, longName.c_str(), 0, nullptr, nullptr);
    EXPECT_STREQ(dlg.GetPathName(), "");
}

// Runs real dialogs owned by a host window, over two files that exist before each test. The files
// stay on disk afterwards, and CREATE_ALWAYS lets the next run start from them.
class FileDialogDriven : public ::testing::Test {
protected:
    void SetUp() override {
        ::CreateDirectoryA(kFolder, nullptr);
        for (const char* name : {"a.txt", "b.txt"}) {
            std::string path = std::string(kFolder) + "\\" + name;
            HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            // A fatal failure in SetUp keeps the test body from running, so no dialog opens on
            // files that could not be made.
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            ::CloseHandle(h);
        }
    }
    static constexpr const char* kFolder = "C:\\pgfiles";
    Host host_;
};

DWORD Version4() {
    // Laid out like the result of GetVersion: the low byte 4 is the major version, the next byte
    // 0x0A the minor one.
    return 0x0A04;  // 4.10
}

// Runs one dialog object twice: the first run picks a file, the second is cancelled and must leave
// that choice in place.
TEST_F(FileDialogDriven, OpenChoosesAFileAndCancelKeepsWhatWasThere) {
    COptionTreeFileDialog dlg(TRUE, nullptr, "", 0, "Text files|*.txt|All files|*.*|", &host_);
    // The answer is set up before DoModal, which does not return until the dialog has closed.
    pgtest::AnswerFileDialog("C:\\pgfiles\\a.txt");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Request().lStructSize, sizeof(OPENFILENAMEA)) << "the full record on version 6";
    EXPECT_STREQ(dlg.GetPathName(), "C:\\pgfiles\\a.txt");
    EXPECT_STREQ(dlg.GetFileName(), "a.txt");
    EXPECT_STREQ(dlg.GetFileExt(), "txt");

    // The record size is picked on each run, so replacing the version source between two runs of
    // the same object is enough. The previous source goes back right after the run, before other
    // tests can see this one.
    const OptionTreeGetVersionProc previous = OptionTreeSetGetVersionProc(Version4);
    pgtest::AnswerFileDialog(nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    OptionTreeSetGetVersionProc(previous);
    // The older record ends with lpTemplateName, hence that field's offset plus one pointer.
    EXPECT_EQ(dlg.Request().lStructSize, offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR))
        << "the older record before version 5";
    EXPECT_STREQ(dlg.GetPathName(), "C:\\pgfiles\\a.txt") << "cancel changes nothing";
}

// FALSE as the first argument asks for the save dialog.
TEST_F(FileDialogDriven, SaveDialogRuns) {
    COptionTreeFileDialog dlg(FALSE, "txt", "", 0, "Text files|*.txt|", &host_);
    std::string title;
    // The caption is copied while the dialog is still open, since its window is gone once DoModal
    // returns.
    pgtest::AnswerDialog(nullptr, [&title](HWND dlg) {
        char text[64] = {};
        ::GetWindowTextA(dlg, text, sizeof(text));
        title = text;
        pgtest::TypeFileName(dlg, "C:\\pgfiles\\new.txt");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "C:\\pgfiles\\new.txt");
    // This looks for the English word in the system's caption.
    EXPECT_NE(title.find("Save"), std::string::npos) << "title " << title;
}

// OK is pressed without choosing anything, so the folder that comes back can only be the one
// preselected.
TEST_F(FileDialogDriven, BrowserOpensOnTheInitialFolder) {
    COptionTreeFileDialog dlg;
    pgtest::AnswerDialog(nullptr, [](HWND browser) { ::PostMessageA(browser, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(dlg.BrowseForFolder("Pick", kFolder, BIF_RETURNONLYFSDIRS, &host_), IDOK);
    EXPECT_STREQ(dlg.GetFolderPath(), kFolder);

    // Without an initial folder the browser is told nothing.
    for (LPCSTR initial : {static_cast<LPCSTR>(nullptr), kFolder}) {
        qvtest::MessageRecorder recorder;
        // The host window plays the browser here: the callback is called directly and whatever it
        // sends to that window is recorded.
        recorder.Watch(host_.GetSafeHwnd());
        COptionTreeFileDialog::BrowseCallback(host_.GetSafeHwnd(), BFFM_INITIALIZED, 0,
                                              reinterpret_cast<LPARAM>(initial));
        size_t selections = 0;
        for (const auto& m : recorder.Messages())
            if (m.message == BFFM_SETSELECTIONA) {
                ++selections;
                // TRUE tells the browser that lParam is a path string and not an item list.
                EXPECT_EQ(m.wParam, static_cast<WPARAM>(TRUE));
                EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(initial));
            }
        EXPECT_EQ(selections, initial ? 1u : 0u) << (initial ? "the folder is preselected" : "no preselection");
    }
}

}  // namespace
