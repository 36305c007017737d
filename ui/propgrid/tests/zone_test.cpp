// The zone rows of the format dialog in a dialog host, and the rows worked with
// real input: radio, edit and colour choices as a user makes them.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "propgrid/OptionTreeCheckBoxItem.h"
#include "propgrid/OptionTreeColorItem.h"
#include "propgrid/OptionTreeEditItem.h"
#include "propgrid/OptionTreeRadioItem.h"
#include "qvtest/drive.h"

using namespace gridtest;

namespace {

// A dialog with no controls of its own; the tree is made in OnInitDialog.
struct EmptyTemplate {
    // The template header must be followed by the menu, class and title words; left at zero they
    // mean no menu, the standard dialog class and an empty title.
    DLGTEMPLATE dlg;
    WORD menu, windowClass, title;
};

// Hosts the tree and plays the owner's part: it records change notices and rebuilds the rows under
// type. The row pointers stay null until OnInitDialog has run.
class ZoneDialog : public CDialog {
public:
    COptionTree tree;
    COptionTreeRadioItem* type = nullptr;
    COptionTreeCheckBoxItem* boot = nullptr;
    COptionTreeColorItem* color = nullptr;
    // Item ids in the order their change notices arrived, with 0 for a notice that names no item.
    std::vector<int> changes;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Sized in pixels before the client rectangle is read, so the tree fills the final window
        // whatever the template's dialog units gave.
        SetWindowPos(nullptr, 100, 100, 360, 320, SWP_NOZORDER);
        CRect client;
        GetClientRect(&client);
        tree.Create(WS_VISIBLE | WS_CLIPSIBLINGS, client, this, OTO_SHADE_MARGIN | OTO_SHADE_CATEGORIES, 258);
        tree.SetNotify(1, this);
        COptionTreeItem* zone = tree.InsertItem(Plain("Zone 1"));
        color = new COptionTreeColorItem;
        color->SetLabelText("Colour");
        tree.InsertItem(color, zone);
        color->CreateWindowItem(0, RGB(0, 0, 255), 0);
        type = new COptionTreeRadioItem;
        type->SetLabelText("Zone type");
        tree.InsertItem(type, zone);
        type->CreateWindowItem();
        // "normal" becomes option 0 and "security" option 1, the index that WindowProc compares
        // with GetCheckedRadio.
        type->InsertNewRadio("normal", 1);
        type->InsertNewRadio("security", 0);
        boot = new COptionTreeCheckBoxItem;
        boot->SetLabelText("Boot");
        tree.InsertItem(boot, zone);
        boot->CreateWindowItem(0, OTCB_SHOW_CHECK | OTCB_SHOW_TEXT);
        tree.ExpandAll();
        return TRUE;
    }

    // The owner rebuilds the type's rows inside the change notice, as the format dialog does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Notices are handled here and answered with 0, so they never reach CDialog's own
        // dispatch.
        if (message == WM_NOTIFY) {
            const OptionTreeNotify* n = reinterpret_cast<const OptionTreeNotify*>(lParam);
            if (static_cast<int>(n->hdr.code) == OTN_ITEM_CHANGED) {
                changes.push_back(n->item ? n->item->GetId() : 0);
                if (n->item == type) {
                    // The first child is fetched anew on each pass because a deleted row can't be
                    // asked for its sibling. The loop ends only if DeleteItem unlinks the row at
                    // once.
                    while (type->GetFirstChild())
                        tree.DeleteItem(type->GetFirstChild());
                    if (type->GetCheckedRadio() == 1) {
                        const char* labels[] = {"Password", "Confirm", "Hint"};
                        for (int i = 0; i < 3; ++i) {
                            auto* edit = new COptionTreeEditItem;
                            edit->SetLabelText(labels[i]);
                            tree.InsertItem(edit, type);
                            // Rows 0 and 1, Password and Confirm, are masked; row 2, Hint, is a
                            // plain edit.
                            edit->CreateWindowItem(i < 2 ? OTEI_PASSWORD : 0, 0);
                        }
                        type->Expand(1);
                        tree.Relayout();
                    }
                }
            }
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// Counts direct children; rows nested deeper are left out.
int CountChildren(COptionTreeItem* item) {
    int n = 0;
    for (COptionTreeItem* c = item->GetFirstChild(); c; c = c->GetNextSibling())
        ++n;
    return n;
}

void ClickRow(COptionTree& tree, COptionTreeItem* item) {
    // Paints at once, so the value rectangle is read after any layout that painting does.
    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const CRect v = item->GetValueRect();
    CWnd* list = tree.GetListWindow();
    // Sent rather than posted: the list's handlers have finished when ClickRow returns, and both
    // messages reach the list even if the press shows another window at that point.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(v.left + 30, v.top + 4));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(v.left + 30, v.top + 4));
}

}  // namespace

TEST(ZoneRows, SecurityTypeBringsPasswordRowsThatCommitOnReturn) {
    EmptyTemplate tpl = {};
    tpl.dlg.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    tpl.dlg.cx = 200;
    tpl.dlg.cy = 160;
    ZoneDialog dlg;
    // The dialog keeps a pointer to the template, so tpl has to live until DoModal returns.
    ASSERT_TRUE(dlg.InitModalIndirect(&tpl.dlg));
    // -1 marks a step that never ran, which matters for rowsAfterNormal, where 0 is the expected
    // result.
    int rowsAfterSecurity = -1, rowsAfterNormal = -1, passwordId = -1;
    CString typed;
    std::vector<int> changesAfterReturn;
    bool stillOpen = false;
    // DoModal blocks the test body, so the steps run from its message loop and leave their results
    // in locals that outlive the dialog.
    qvtest::RunLater(300, [&] {
        ClickRow(dlg.tree, dlg.type);
        dlg.type->UpdateWindow();
        // Options are taken as 16 pixels apart starting at y = 2, so y = 25 falls inside the
        // second one (18 to 33) and y = 9, used later, inside the first.
        dlg.type->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 2 + 16 + 7));  // "security"
        rowsAfterSecurity = CountChildren(dlg.type);
        // Leaving early keeps the dialog open until the 5000 ms timer ends it; the expectations
        // then report the wrong count.
        if (rowsAfterSecurity != 3) return;
        auto* password = dynamic_cast<COptionTreeEditItem*>(dlg.type->GetFirstChild());
        passwordId = password->GetId();
        ClickRow(dlg.tree, password);
        // Posted so that the keys pass through the modal loop, where a dialog could take Return
        // for its default button. Queue order puts Return after the text.
        for (char c : std::string("abc12"))
            ::PostMessageA(password->m_hWnd, WM_CHAR, c, 1);
        ::PostMessageA(password->m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
        // password is captured by value because the outer lambda's local is gone when this one
        // runs.
        qvtest::RunLater(200, [&, password] {
            // Text and changes are copied before "normal" is chosen: that choice deletes the
            // password row and can add another notice.
            password->GetWindowText(typed);
            changesAfterReturn = dlg.changes;
            stillOpen = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
            ClickRow(dlg.tree, dlg.type);
            dlg.type->UpdateWindow();
            dlg.type->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 2 + 7));  // "normal"
            rowsAfterNormal = CountChildren(dlg.type);
            dlg.EndDialog(IDCANCEL);
        });
    });
    {
        qvtest::ActionScope guard;
        // Ends the dialog if a step stalls, so a failure can't hang the run.
        qvtest::RunLater(5000, [&] {
            if (::IsWindow(dlg.m_hWnd)) dlg.EndDialog(IDABORT);
        });
        dlg.DoModal();
    }
    EXPECT_EQ(rowsAfterSecurity, 3) << "three rows under the type inside its change notice";
    EXPECT_EQ(typed, "abc12");
    EXPECT_TRUE(stillOpen) << "Return went to the edit, not to the dialog";
    // One notice for the type and one for the password row; the size is asserted first because
    // index 1 is read next.
    ASSERT_EQ(changesAfterReturn.size(), 2u);
    EXPECT_EQ(changesAfterReturn[1], passwordId) << "the password row committed";
    EXPECT_EQ(rowsAfterNormal, 0);
}

class RealInputRows : public GridTest {};

TEST_F(RealInputRows, ColourRadioAndEditAsAUserWorksThem) {
    MakeTree(OTO_NOTIFY, 320, 260);
    COptionTreeItem* zone = tree.InsertItem(Plain("Zone 1"));
    auto* color = new COptionTreeColorItem;
    color->SetLabelText("Colour");
    tree.InsertItem(color, zone);
    ASSERT_TRUE(color->CreateWindowItem(0, RGB(0, 0, 255), 0));
    auto* radio = new COptionTreeRadioItem;
    radio->SetLabelText("Type");
    tree.InsertItem(radio, zone);
    ASSERT_TRUE(radio->CreateWindowItem());
    radio->InsertNewRadio("normal", 1);
    radio->InsertNewRadio("security", 0);
    auto* edit = new COptionTreeEditItem;
    edit->SetLabelText("Hint");
    tree.InsertItem(edit, zone);
    ASSERT_TRUE(edit->CreateWindowItem(0, 0));
    tree.ExpandAll();
    Repaint();
    // Keyboard input goes to the foreground window, so the host must be in front before any key is
    // pressed.
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    CWnd* list = List();

    // Colour: the press on the value shows the row's window under the mouse and the
    // release lands on it, which opens the popup at the mouse; then the red cell.
    CRect v = color->GetValueRect();
    host.notices.clear();
    HWND popupWnd = nullptr;
    // Recognises the popup by its mouse capture and its permanent MFC object. Once found, the
    // handle is kept, so later calls stay true even if capture moves.
    auto popupUp = [&] {
        HWND w = ::GetCapture();
        CWnd* object = w ? CWnd::FromHandlePermanent(w) : nullptr;
        if (object && dynamic_cast<COptionTreeColorPopup*>(object)) popupWnd = w;
        return popupWnd != nullptr;
    };
    qvtest::Click(list->m_hWnd, CPoint(v.left + 40, v.top + 8));
    qvtest::PumpUntil([&] { return popupUp() || color->IsWindowVisible(); }, 2000);
    // If the first click merely showed the row's window, a second click on that window opens the
    // popup.
    if (!popupWnd && color->IsWindowVisible()) qvtest::Click(color->m_hWnd, CPoint(40, 8));
    ASSERT_TRUE(qvtest::PumpUntil(popupUp, 2000)) << "the popup holds the mouse";
    CRect popupRect;
    ::GetWindowRect(popupWnd, &popupRect);
    // The clicked point is converted to screen coordinates to match GetWindowRect.
    CPoint clicked(v.left + 40, v.top + 8);
    list->ClientToScreen(&clicked);
    EXPECT_LE(std::abs(popupRect.left - clicked.x), 2);
    COptionTreeColorPopup* popup = static_cast<COptionTreeColorPopup*>(CWnd::FromHandlePermanent(popupWnd));
    CRect red;
    ASSERT_TRUE(popup->GetCellRect(16, &red));
    qvtest::Click(popupWnd, red.CenterPoint());
    // Choosing a cell destroys the popup, so popup must not be used after this wait.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !::IsWindow(popupWnd); }, 2000));
    EXPECT_EQ(color->GetColorValue(), RGB(255, 0, 0));
    EXPECT_EQ(color->GetValueText(), "RGB (255, 0, 0)");
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);

    // Radio: the second option.
    Repaint();
    v = radio->GetValueRect();
    host.notices.clear();
    qvtest::Click(list->m_hWnd, CPoint(v.left + 40, v.top + 8));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio->IsWindowVisible() != FALSE; }, 2000));
    radio->UpdateWindow();
    qvtest::Click(radio->m_hWnd, CPoint(5, 2 + 16 + 7));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio->GetCheckedRadio() == 1; }, 2000));
    // Pumping a little longer gives a duplicate notice time to arrive and fail the count of 1.
    qvtest::PumpFor(50);
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);

    // Edit: typed, then Return.
    Repaint();
    v = edit->GetValueRect();
    host.notices.clear();
    qvtest::Click(list->m_hWnd, CPoint(v.left + 40, v.top + 8));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ::GetFocus() == edit->m_hWnd; }, 2000));
    for (WORD k : {WORD('Q'), WORD('V'), WORD(VK_RETURN)})
        qvtest::PressKey(k);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.Count(OTN_ITEM_CHANGED) > 0; }, 2000));
    qvtest::PumpFor(50);
    CString text;
    edit->GetWindowText(text);
    // The keys are pressed without Shift, so letter case depends on the keyboard state; upper case
    // makes the comparison independent of it.
    text.MakeUpper();
    EXPECT_EQ(text, "QV");
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);
    EXPECT_FALSE(edit->IsWindowVisible());
}
