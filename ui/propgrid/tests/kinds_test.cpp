// The radio, check-box, edit and colour rows: their commits, values and
// pictures, and the zone rows the format dialog builds from them.
#include <gtest/gtest.h>

#include <functional>

#include "grid_fixture.h"
#include "propgrid/OptionTreeCheckBoxItem.h"
#include "propgrid/OptionTreeColorItem.h"
#include "propgrid/OptionTreeEditItem.h"
#include "propgrid/OptionTreeRadioItem.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

using namespace gridtest;

namespace {

// Draws `draw` into a memory bitmap of w x h filled with `back` and captures it.
qvtest::Capture Reference(int w, int h, COLORREF back, const std::function<void(CDC&)>& draw) {
    // A null window gives the screen DC. The bitmap is made from it because a new memory DC starts
    // with a monochrome one.
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, w, h);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, w, h, back);
    // Must be the font the rows are drawn with, since callers compare the result pixel by pixel.
    CFont* oldFont = mem.SelectObject(COptionTree::GetSharedFont());
    mem.SetBkMode(TRANSPARENT);
    draw(mem);
    // Captured while the bitmap is still selected; afterwards `mem` no longer refers to the
    // drawing.
    const qvtest::Capture c = qvtest::CaptureDC(mem.m_hDC, 0, 0, w, h);
    mem.SelectObject(oldFont);
    // `bmp` is destroyed before `mem` and cannot be deleted while selected, so the old bitmap goes
    // back first.
    mem.SelectObject(old);
    return c;
}

// Pixels of `area` (list client) that differ from the reference placed at its
// top-left; the list's own 2-px frame at the right is left out.
int Diff(const qvtest::Capture& shot, CRect area, const qvtest::Capture& ref) {
    // `area` is a copy, so the caller's rectangle stays whole. The loops follow the area's size,
    // so the reference must be at least as large as what remains.
    area.right -= 2;
    int diff = 0;
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x)
            diff += shot.At(area.left + x, area.top + y) != ref.At(x, y);
    }
    return diff;
}

}  // namespace

// The members are public because the case table below calls Add through a KindTest reference,
// which a derived test class may not do with protected ones.
class KindTest : public GridTest {
public:
    // May run several times in one test, provided TearDown ran in between. The category is
    // expanded at once so that the rows added below it are shown.
    void Build() {
        MakeTree();
        cat = tree.InsertItem(Plain("Zone 1"));
        cat->Expand(1);
    }
    // Creates a row of any kind below the category. TearDown empties the tree through
    // DeleteAllItems, so pointers returned here must not be used after it.
    template <class T>
    T* Add(const char* label) {
        T* item = new T;
        item->SetLabelText(label);
        tree.InsertItem(item, cat);
        return item;
    }
    qvtest::Capture Shot() {
        Repaint();
        return qvtest::CaptureClient(List()->m_hWnd);
    }
    // A click on the value column of the row.
    void ClickValue(COptionTreeItem* item) {
        // Rows change height when options are added, so the rectangle is read only after a repaint
        // has brought the layout up to date.
        Repaint();
        const CRect value = item->GetValueRect();
        ClickList(value.left + 30, value.top + 4);
    }
    COptionTreeItem* cat = nullptr;
};

// One activation, the kind's own commit: one OTN_ITEM_CHANGED and the window
// hidden. A focus move to another top-level window: nothing, the window stays.
TEST_F(KindTest, CommitTable) {
    struct Case {
        const char* kind;
        std::function<CWnd*(KindTest&)> make;  // returns the value window
        std::function<void(CWnd*)> commit;
    } cases[] = {
        {"radio",
         [](KindTest& t) -> CWnd* {
             auto* r = t.Add<COptionTreeRadioItem>("Type");
             EXPECT_TRUE(r->CreateWindowItem());
             r->InsertNewRadio("normal", 1);
             r->InsertNewRadio("security", 0);
             return r;
         },
         [](CWnd* w) {
             w->UpdateWindow();
             // Option lines are 16 px high and start 2 px down, so y = 25 falls in the second
             // line, "security". "normal" is the checked one, which makes this a real change.
             w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 2 + 16 + 7));
         }},
        {"check",
         [](KindTest& t) -> CWnd* {
             auto* c = t.Add<COptionTreeCheckBoxItem>("Boot");
             EXPECT_TRUE(c->CreateWindowItem(0, OTCB_SHOW_CHECK | OTCB_SHOW_TEXT));
             return c;
         },
         [](CWnd* w) {
             w->UpdateWindow();
             // This point lies on the text, right of the box. It toggles only because
             // OTCB_SHOW_TEXT is set.
             w->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 10));
         }},
        {"edit",
         [](KindTest& t) -> CWnd* {
             auto* e = t.Add<COptionTreeEditItem>("Hint");
             EXPECT_TRUE(e->CreateWindowItem(0, 0));
             return e;
         },
         [](CWnd* w) {
             // Return is sent twice and must still give a single OTN_ITEM_CHANGED: a repeated key
             // may not commit again.
             w->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
             w->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
         }},
        {"edit, click on another row",
         [](KindTest& t) -> CWnd* {
             auto* e = t.Add<COptionTreeEditItem>("Hint");
             EXPECT_TRUE(e->CreateWindowItem(0, 0));
             return e;
         },
         [](CWnd* w) {
             // The edit's parent is the list. A click there, away from the edit's own row, has to
             // commit without any key.
             CWnd* list = w->GetParent();
             list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
             list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
         }},
        {"colour",
         [](KindTest& t) -> CWnd* {
             auto* c = t.Add<COptionTreeColorItem>("Colour");
             EXPECT_TRUE(c->CreateWindowItem(0, RGB(0, 0, 255), 0));
             // Hands over the chosen colour in the message's first parameter, so the test needs no
             // colour popup.
             return c;
         },
         [](CWnd* w) { w->SendMessage(WM_OTCOLOR_CHOSEN, RGB(255, 0, 0), 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Build();
        CWnd* window = k.make(*this);
        // The row classes derive from both CWnd and COptionTreeItem. Going from one base to the
        // other takes a dynamic_cast, which gives null if the object is no tree item.
        COptionTreeItem* item = dynamic_cast<COptionTreeItem*>(window);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));

        ClickValue(item);
        ASSERT_TRUE(window->IsWindowVisible()) << "the value click shows the window";
        ASSERT_EQ(::GetFocus(), window->m_hWnd);
        // The click that opened the window may have notified too; only what the commit sends is to
        // be counted.
        host.notices.clear();
        k.commit(window);
        qvtest::PumpPending();
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);
        EXPECT_FALSE(window->IsWindowVisible());

        // Again, then the focus goes to another program's window (here: another top-level window).
        ClickValue(item);
        ASSERT_TRUE(window->IsWindowVisible());
        host.notices.clear();
        CWnd other;
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP | WS_VISIBLE, 500, 500, 50,
                                   50, nullptr, nullptr));
        // The focus leaves the host altogether, unlike a click on another row, which commits. The
        // repaint that follows must not hide the window either.
        other.SetFocus();
        qvtest::PumpPending();
        Repaint();
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0);
        EXPECT_TRUE(window->IsWindowVisible()) << "stays up while the user is elsewhere";
        other.DestroyWindow();
        // Ends the case so that the next Build starts with a new host and tree. GoogleTest calls
        // TearDown once more after the test, which works because both windows are checked before
        // they are destroyed.
        TearDown();
    }
}

TEST_F(KindTest, RadioChoices) {
    Build();
    auto* radio = Add<COptionTreeRadioItem>("Zone type");
    // -1 stands for no checked option. It stays that way while options are added unchecked.
    EXPECT_EQ(radio->GetCheckedRadio(), -1);
    ASSERT_TRUE(radio->CreateWindowItem());
    EXPECT_FALSE(radio->CreateWindowItem()) << "a second window";
    radio->InsertNewRadio("normal", 0);
    EXPECT_EQ(radio->GetCheckedRadio(), -1);
    radio->InsertNewRadio("security", 1);
    // Two lines of 16 px plus 2 px.
    EXPECT_EQ(radio->GetHeight(), 34);
    // Adding an option as checked takes the mark from the one that had it: afterwards option 2 is
    // checked and option 1 is not.
    radio->InsertNewRadio("private", 1);
    EXPECT_EQ(radio->GetCheckedRadio(), 2);
    radio->InsertNewRadio("cd-rom", 0);
    EXPECT_EQ(radio->GetCheckedRadio(), 2) << "checked = 0 never clears";
    EXPECT_EQ(radio->GetRadioNode(1)->checked, 0);
    EXPECT_EQ(radio->FindOption("cd-rom"), radio->GetRadioNode(3));
    // The search distinguishes upper and lower case.
    EXPECT_EQ(radio->FindOption("CD-ROM"), nullptr);
    EXPECT_EQ(radio->GetRadioNode(4), nullptr);

    // Clicks right of the text, on the checked option, then on another one.
    ClickValue(radio);
    radio->UpdateWindow();
    host.notices.clear();
    // y = 25, the middle of the second line, which belongs to option 1.
    const int line1 = 2 + 16 + 7;
    // The first two clicks must change nothing: one falls 2 px right of option 1's hit area, the
    // other on option 2, already checked. The window therefore still takes the third click, which
    // selects option 1 and notifies once.
    radio->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(radio->GetRadioNode(1)->hit.right + 2, line1));
    radio->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 2 + 2 * 16 + 7));
    EXPECT_EQ(radio->GetCheckedRadio(), 2);
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0);
    radio->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, line1));
    EXPECT_EQ(radio->GetCheckedRadio(), 1);
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);

    // The row's picture: flat buttons, the checked one marked, grey text when read-only.
    radio->SetReadOnly(1);
    const qvtest::Capture shot = Shot();
    const CRect value = radio->GetValueRect();
    // The reference is drawn by the row's own DrawOptions, so the comparison covers placement,
    // background and text colour in the list, not the shape of the buttons. It is 66 px high; only
    // the 64 px of the four lines are compared.
    const qvtest::Capture ref =
        Reference(value.Width(), 16 * 4 + 2, radio->GetValueBackColor(), [&](CDC& dc) {
            dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
            radio->DrawOptions(&dc, CRect(0, 0, value.Width(), 16 * 4 + 2), TRUE);
        });
    EXPECT_EQ(Diff(shot, CRect(value.left, value.top, value.right, value.top + 16 * 4), ref), 0);
    EXPECT_GT(CountColor(shot, value, ::GetSysColor(COLOR_GRAYTEXT)), 20);
}

TEST_F(KindTest, RadioWithoutOptionsIsTwoPixelsHigh) {
    Build();
    auto* radio = Add<COptionTreeRadioItem>("Empty");
    ASSERT_TRUE(radio->CreateWindowItem());
    // Brings the layout up to date, since no option was added that could have done so. The height
    // is then the bare 2 px, with no line.
    tree.PlaceAllItemWindows();
    EXPECT_EQ(radio->GetHeight(), 2);
    EXPECT_EQ(radio->IsLabelAtTop(), 1);
}

TEST_F(KindTest, CheckBoxToggleAreaAndTexts) {
    // The check box starts at 0, so `toggles` is also the expected state. Without the text only
    // the box reacts: x = 5 does, x = 60 does not. With it the text counts as well, but only
    // within the line's height: y = 10 and 17 toggle, 2 and 19 do not.
    struct Case {
        DWORD options;
        int x, y;
        int toggles;
    } cases[] = {
        {OTCB_SHOW_CHECK, 5, 10, 1},
        {OTCB_SHOW_CHECK, 60, 10, 0},
        {OTCB_SHOW_CHECK | OTCB_SHOW_TEXT, 60, 10, 1},
        {OTCB_SHOW_CHECK | OTCB_SHOW_TEXT, 130, 17, 1},
        {OTCB_SHOW_CHECK | OTCB_SHOW_TEXT, 60, 2, 0},
        {OTCB_SHOW_CHECK | OTCB_SHOW_TEXT, 60, 19, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("options " + std::to_string(k.options) + " at " + std::to_string(k.x) + "," +
                     std::to_string(k.y));
        Build();
        auto* check = Add<COptionTreeCheckBoxItem>("Boot");
        ASSERT_TRUE(check->CreateWindowItem(0, k.options));
        ClickValue(check);
        check->UpdateWindow();
        host.notices.clear();
        check->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(k.x, k.y));
        EXPECT_EQ(check->GetCheck(), k.toggles);
        // A release outside the toggle area leaves the value alone, yet still notifies and hides
        // the window.
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1) << "every release commits";
        EXPECT_FALSE(check->IsWindowVisible());
        TearDown();
    }

    // State texts in the row; SetCheck keeps any value, 2 draws unchecked and toggles to 0.
    Build();
    auto* check = Add<COptionTreeCheckBoxItem>("Boot");
    ASSERT_TRUE(check->CreateWindowItem(1, OTCB_SHOW_TEXT));
    check->SetStateTexts("Yes", "No");
    const CRect value = check->GetValueRect();
    // Draws the given text as the row should show it. The colours are read at each call, so they
    // follow the item's current state.
    auto textOnly = [&](const char* text) {
        return Reference(value.Width(), value.Height(), check->GetValueBackColor(), [&](CDC& dc) {
            dc.SetTextColor(check->GetValueTextColor());
            CRect r(0, 0, value.Width(), value.Height());
            dc.DrawText(text, -1, &r, DT_SINGLELINE | DT_VCENTER);
        });
    };
    Repaint();
    EXPECT_EQ(Diff(Shot(), check->GetValueRect(), textOnly("Yes")), 0);
    check->SetCheck(2);
    EXPECT_EQ(check->GetCheck(), 2);
    EXPECT_EQ(Diff(Shot(), check->GetValueRect(), textOnly("No")), 0);
    // Takes away the last option, leaving neither box nor text. A click at the box's place must
    // still toggle, as the last check shows.
    check->SetOption(OTCB_SHOW_TEXT, 0);
    EXPECT_EQ(Diff(Shot(), check->GetValueRect(), textOnly("")), 0) << "options 0 draw nothing";
    ClickValue(check);
    check->UpdateWindow();
    check->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 10));
    EXPECT_EQ(check->GetCheck(), 0);
}

TEST_F(KindTest, EditNumbersAndText) {
    Build();
    auto* edit = Add<COptionTreeEditItem>("Size");
    double d = 1;
    // A failed read returns FALSE and also overwrites the variable, here 1, with 0. Callers cannot
    // keep a default in it.
    EXPECT_FALSE(edit->GetEditDouble(d)) << "no edit yet";
    EXPECT_EQ(d, 0);
    ASSERT_TRUE(edit->CreateWindowItem(OTEI_NUMERIC, 0));
    // A number must fill the whole text: "7 MB" is refused, while the leading blank of " 1.25" is
    // accepted. A minus sign and an empty text are refused too. Integer reads cut the fraction, so
    // 12.5 gives 12.
    struct Case {
        const char* text;
        BOOL numeric;
        double asDouble;
        int asInt;
    } cases[] = {{"12.5", TRUE, 12.5, 12}, {"-3", FALSE, 0, 0},  {"", FALSE, 0, 0},
                 {"7 MB", FALSE, 0, 0},    {"40", TRUE, 40, 40}, {" 1.25", TRUE, 1.25, 1}};
    for (const Case& k : cases) {
        edit->SetWindowText(k.text);
        // The starting values differ from 0, so the zeros expected after a refused text must have
        // been written by the calls.
        double dv = -1;
        int iv = -1;
        long lv = -1;
        DWORD wv = 1;
        float fv = -1;
        EXPECT_EQ(edit->GetEditDouble(dv), k.numeric) << k.text;
        EXPECT_EQ(edit->GetEditInt(iv), k.numeric) << k.text;
        EXPECT_EQ(edit->GetEditLong(lv), k.numeric) << k.text;
        EXPECT_EQ(edit->GetEditDword(wv), k.numeric) << k.text;
        EXPECT_EQ(edit->GetEditFloat(fv), k.numeric) << k.text;
        EXPECT_EQ(dv, k.asDouble) << k.text;
        EXPECT_EQ(iv, k.asInt) << k.text;
        EXPECT_EQ(lv, k.asInt) << k.text;
        EXPECT_EQ(fv, static_cast<float>(k.asDouble)) << k.text;
    }
    // "12" would pass as a number; it is refused only because the option is off.
    edit->SetOption(OTEI_NUMERIC, 0);
    edit->SetWindowText("12");
    int iv = -1;
    EXPECT_FALSE(edit->GetEditInt(iv)) << "only with OTEI_NUMERIC";
    EXPECT_EQ(iv, 0);

    edit->SetEditDouble(3.0);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "3");
    // Larger than a signed 32-bit number can hold; formatted as signed it would read -294967296.
    edit->SetEditDword(4000000000u);
    edit->GetWindowText(text);
    EXPECT_EQ(text, "4000000000");
    // Asks a dialog to leave keys such as Return to the edit, which needs Return for its commit.
    EXPECT_TRUE(edit->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
}

TEST_F(KindTest, PasswordAndMultiLineOptionsAfterCreation) {
    Build();
    auto* edit = Add<COptionTreeEditItem>("Password");
    ASSERT_TRUE(edit->CreateWindowItem(OTEI_PASSWORD, 0));
    edit->SetWindowText("abcde");
    const CRect value = edit->GetValueRect();
    // One star for each of the five characters, in the row's own colours and alignment. The row,
    // not only the live edit, must hide the text.
    const qvtest::Capture stars =
        Reference(value.Width(), value.Height(), edit->GetValueBackColor(), [&](CDC& dc) {
            dc.SetTextColor(edit->GetValueTextColor());
            CRect r(0, 0, value.Width(), value.Height());
            dc.DrawText("*****", -1, &r, DT_SINGLELINE | DT_VCENTER);
        });
    EXPECT_EQ(Diff(Shot(), value, stars), 0) << "five stars in the row";

    auto* plain = Add<COptionTreeEditItem>("Later");
    ASSERT_TRUE(plain->CreateWindowItem(0, 0));
    plain->SetWindowText("secret");
    EXPECT_EQ(plain->GetPasswordChar(), 0);
    plain->SetOption(OTEI_PASSWORD, 1);
    EXPECT_EQ(plain->GetPasswordChar(), '*') << "the live edit hides the text too";
    plain->SetOption(OTEI_PASSWORD, 0);
    EXPECT_EQ(plain->GetPasswordChar(), 0);

    // Windows does not let ES_MULTILINE change on an existing edit, so the option replaces the
    // window. A handle kept from before is then stale, while control id, text and font must carry
    // over.
    const HWND before = plain->m_hWnd;
    const int id = plain->GetDlgCtrlID();
    plain->SetOption(OTEI_MULTILINE, 1);
    ASSERT_TRUE(::IsWindow(plain->m_hWnd));
    EXPECT_NE(plain->m_hWnd, before) << "a new edit";
    EXPECT_TRUE(plain->GetStyle() & ES_MULTILINE);
    EXPECT_EQ(plain->GetDlgCtrlID(), id);
    CString text;
    plain->GetWindowText(text);
    EXPECT_EQ(text, "secret");
    EXPECT_EQ(reinterpret_cast<HFONT>(plain->SendMessage(WM_GETFONT)),
              static_cast<HFONT>(COptionTree::GetSharedFont()->GetSafeHandle()));
    // Several lines take a fixed 75 px with the label at the top; switching the option off brings
    // back the 21 px of a single line.
    EXPECT_EQ(plain->GetHeight(), 75);
    EXPECT_EQ(plain->IsLabelAtTop(), 1);
    plain->SetOption(OTEI_MULTILINE, 0);
    EXPECT_FALSE(plain->GetStyle() & ES_MULTILINE);
    EXPECT_EQ(plain->GetHeight(), 21);
}
