// The file row: what it shows for its paths, and its height after the
// system's dialog, driven as a user would.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "dialogs.h"
#include "grid_fixture.h"
#include "propgrid/OptionTreeFileItem.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

using namespace gridtest;

namespace {

const char kFolder[] = "C:\\pgrows";

// gone.txt is left out on purpose: the tests below use it as a path with no file behind it.
void MakeFiles() {
    ::CreateDirectoryA(kFolder, nullptr);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        const std::string path = std::string(kFolder) + "\\" + name;
        HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
}

// Each test calls Build itself, because the start path, options and flags differ from test to
// test.
class FileItemTest : public GridTest {
protected:
    void SetUp() override { MakeFiles(); }
    // The row goes into the tree before CreateFileItem, which fails on a row without one. The
    // flags go to whichever dialog the options select: OFN_ values for files, BIF_ values in
    // folder mode.
    void Build(const char* path, DWORD options, DWORD flags = 0) {
        MakeTree(OTO_NOTIFY, 360, 300);
        cat = tree.InsertItem(Plain("Files"));
        item = new COptionTreeFileItem;
        item->SetLabelText("Documents");
        tree.InsertItem(item, cat);
        ASSERT_TRUE(item->CreateFileItem(path, "txt", "Text files|*.txt|", options, flags));
        tree.ExpandAll();
        Repaint();
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeFileItem* item = nullptr;
};

// A failed creation leaves a row that can still be asked for its selection, text and kind.
TEST(FileItem, CreateNeedsATree) {
    COptionTreeFileItem item;
    EXPECT_FALSE(item.CreateFileItem("C:\\x.txt", "txt", "", OTFI_FULLPATH, 0));
    EXPECT_EQ(item.GetSelection().GetSize(), 0);
    EXPECT_STREQ(item.GetDisplayText(), "No selection made.");
    EXPECT_EQ(item.GetItemKind(), OT_ITEM_FILE);
}

// When several display options are set, one wins, in the order full path, name, title, extension,
// directory, drive. Each case sets two neighbours to show which is stronger. Every path gets a
// line; for the absent gone.txt, name, title and extension leave it empty, so OTFI_NAME gives
// "a.txt" and a blank second line.
TEST_F(FileItemTest, DisplayOptionsInTheirOrder) {
    Build("C:\\pgrows\\a.txt", 0);
    item->AddSelection("C:\\pgrows\\gone.txt");
    struct Case {
        DWORD options;
        const char* expected;
    } const cases[] = {
        {OTFI_FULLPATH | OTFI_NAME, "C:\\pgrows\\a.txt\nC:\\pgrows\\gone.txt"},
        {OTFI_NAME | OTFI_TITLE, "a.txt\n"},
        {OTFI_TITLE | OTFI_EXTENSION, "a\n"},
        {OTFI_EXTENSION | OTFI_DIRECTORY, "txt\n"},
        {OTFI_DIRECTORY | OTFI_DRIVE, "C:\\pgrows\\\nC:\\pgrows\\"},
        {OTFI_DRIVE, "C:\nC:"},
        {OTFI_OPEN, "No selection made."},
    };
    for (const Case& c : cases) {
        // Clears every option first, as the call below only adds bits and a stronger one from the
        // previous case would win.
        item->SetFileOption(0xFFFFFFFF, 0);
        item->SetFileOption(c.options, 1);
        EXPECT_STREQ(item->GetDisplayText(), c.expected) << std::hex << c.options;
    }

    // Nothing found, or nothing chosen.
    COptionTreeFileItem* missing = new COptionTreeFileItem;
    tree.InsertItem(missing, cat);
    missing->CreateFileItem("C:\\pgrows\\gone.txt", "", "", OTFI_NAME, 0);
    // With no line left to show, the row falls back to the text it has for an empty selection.
    EXPECT_STREQ(missing->GetDisplayText(), "No selection made.");
}

TEST_F(FileItemTest, ThreeFilesMakeThreeLinesAndOneBringsTheRowBack) {
    Build("C:\\pgrows\\a.txt", OTFI_OPEN | OTFI_NAME, OFN_ALLOWMULTISELECT);
    LOGFONT lf = {};
    COptionTree::GetSharedFont()->GetLogFont(&lf);
    // lfHeight is negative when it gives the character height, so its size is taken without the
    // sign.
    const int h = std::abs(static_cast<int>(lf.lfHeight));

    // The file dialog takes several names when each is quoted. They carry no folder, so they
    // resolve against the one it opened in, that of a.txt.
    pgtest::AnswerFileDialog("\"a.txt\" \"b.txt\" \"c.txt\"");
    item->Activate();
    ASSERT_EQ(item->GetSelection().GetSize(), 3);
    EXPECT_STREQ(item->GetSelection()[2], "C:\\pgrows\\c.txt");
    // Each path takes the font height plus 3, and the row adds 5: a font height of 13 would give
    // 16 * 3 + 5 = 53.
    EXPECT_EQ(item->GetHeight(), (h + 3) * 3 + 5);
    EXPECT_EQ(item->IsLabelAtTop(), 1);
    EXPECT_STREQ(item->GetDisplayText(), "a.txt\nb.txt\nc.txt");
    Repaint();
    qvtest::SaveScreenshot(host.m_hWnd, "propgrid_filerow");

    // A cancel keeps it all.
    pgtest::AnswerFileDialog(nullptr);
    item->Activate();
    EXPECT_EQ(item->GetSelection().GetSize(), 3);
    EXPECT_EQ(item->GetHeight(), (h + 3) * 3 + 5);
    EXPECT_EQ(item->IsLabelAtTop(), 1);

    // A new choice replaces the old selection instead of adding to it, so the height and label
    // position must go back too.
    pgtest::AnswerFileDialog("C:\\pgrows\\b.txt");
    item->Activate();
    ASSERT_EQ(item->GetSelection().GetSize(), 1);
    EXPECT_EQ(item->GetHeight(), 21);
    EXPECT_EQ(item->IsLabelAtTop(), 0);
    // The tree was built with OTO_NOTIFY, so a change report from any of the three runs would be
    // counted.
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0) << "the row never commits by itself";
}

// The row's path serves as the browser's initial folder, so OK alone brings it back as the
// selection.
TEST_F(FileItemTest, FolderModeRunsTheBrowser) {
    Build(kFolder, OTFI_FOLDER | OTFI_FULLPATH, BIF_RETURNONLYFSDIRS);
    pgtest::AnswerDialog(nullptr, [](HWND dlg) { ::PostMessageA(dlg, WM_COMMAND, IDOK, 0); });
    item->Activate();
    ASSERT_EQ(item->GetSelection().GetSize(), 1);
    EXPECT_STREQ(item->GetSelection()[0], kFolder);
}

TEST_F(FileItemTest, RealClickListsTheChosenPath) {
    Build("", OTFI_OPEN | OTFI_FULLPATH);
    // Real mouse input goes to the window on top, so the host has to be in front before the click.
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    EXPECT_STREQ(item->GetDisplayText(), "No selection made.");
    pgtest::AnswerFileDialog("C:\\pgrows\\c.txt");
    const CRect value = item->GetValueRect();
    // The answer is already waiting at this point, since the click opens a modal dialog.
    qvtest::Click(List()->m_hWnd, CPoint(value.left + 20, value.top + 10));
    // Pumps until the row shows the path, for up to five seconds, because the click takes effect
    // through the message loop.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return item->GetDisplayText() == CString("C:\\pgrows\\c.txt"); }, 5000))
        << "row shows " << static_cast<LPCSTR>(item->GetDisplayText());
}

}  // namespace
