// CNewMenu: records, loading, routing of menu messages and item operations.
#include "menu/newmenu.h"
#include "menu_fixture.h"
#include "menu_test_res.h"

#include <vector>

namespace {

using menutest::InStep;

// FromHandlePermanent finds existing C++ objects and makes no temporary wrapper, so a sub-menu
// without an object of its own gives null. The class check has to come before the cast, because
// the object found could be a plain CMenu.
CNewMenu* Child(CNewMenu& menu, int pos) {
    CMenu* sub = CMenu::FromHandlePermanent(::GetSubMenu(menu, pos));
    return sub && sub->IsKindOf(RUNTIME_CLASS(CNewMenu)) ? static_cast<CNewMenu*>(sub) : nullptr;
}

// Reads the type bits by position through GetMenuItemInfo. GetMenuState would not do, since for a
// popup it mixes the number of items into its result. The structure is zeroed, so a failed call
// gives 0.
UINT FType(HMENU menu, UINT pos) {
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
    return mii.fType;
}

TEST(NewMenuLoad, NestedPopupsBecomeChildrenWithRecordsInOrder) {
    CNewMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_NESTED));
    EXPECT_FALSE(bar.IsPopup()) << "a loaded bar";
    EXPECT_TRUE(InStep(bar));
    // Position 0 of the bar is the File popup. Its rows are 0 Open, 1 separator, 2 Recent and 3
    // Save, and several tests below rely on these positions.
    CNewMenu* file = Child(bar, 0);
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(file->IsPopup());
    EXPECT_EQ(static_cast<HMENU>(bar), file->GetParentMenu());
    EXPECT_TRUE(InStep(*file));
    CNewMenu* recent = Child(*file, 2);
    ASSERT_NE(nullptr, recent) << "second level";
    EXPECT_TRUE(InStep(*recent));
    EXPECT_EQ(CString("&Recent"), file->GetRecord(2)->m_szMenuText);
    EXPECT_EQ(UINT_PTR(0), file->GetRecord(1)->m_nID) << "separator";
    EXPECT_NE(recent->GetRecord(1), file->GetRecord(0)) << "a repeated id keeps its own record";
    EXPECT_EQ(UINT_PTR(ID_CMD_OPEN), recent->GetRecord(1)->m_nID);

    // A popup of 64 items: its state's high byte is a count, not type bits.
    CNewMenu big;
    HMENU h = ::CreateMenu();
    HMENU many = ::CreatePopupMenu();
    // The number matters. 64 is 0x40, which in the high byte of the state becomes 0x4000, the
    // value of MFT_RIGHTJUSTIFY. Loading that took the state for a type would push this popup to
    // the right.
    for (int i = 0; i < 64; ++i)
        ::AppendMenuA(many, MF_STRING, 1000 + i, "item");
    ::AppendMenuA(h, MF_POPUP, reinterpret_cast<UINT_PTR>(many), "Many");
    ASSERT_TRUE(big.LoadMenu(h));
    UINT type = FType(big, 0);
    EXPECT_EQ(0u, type & (MFT_RIGHTORDER | MFT_RIGHTJUSTIFY | MFT_MENUBREAK | MFT_MENUBARBREAK))
        << "fType 0x" << std::hex << type;
    // The loaded menu keeps the very same sub-menu handle and does not build a copy of the popup.
    EXPECT_EQ(many, ::GetSubMenu(big, 0));
    EXPECT_TRUE(InStep(*Child(big, 0)));
}

TEST(NewMenuText, AcceleratorTexts) {
    // The accelerator table is loaded into the frame, and the frame is reached as the
    // application's main window, so both objects are needed before a text can show its keys.
    CWinApp app("menu test");
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadAccelTable(MAKEINTRESOURCE(IDR_ACCEL)));
    app.m_pMainWnd = &frame;
    // Key names depend on the keyboard layout, so the expected text is built from the system's own
    // names. GetKeyNameText wants the scan code from bit 16 upwards, which is why the mapped key
    // is shifted.
    char f5[65] = "";
    ::GetKeyNameTextA(static_cast<LONG>(::MapVirtualKeyA(VK_F5, 0) << 16), f5, 64);
    char s[65] = "";
    ::GetKeyNameTextA(static_cast<LONG>(::MapVirtualKeyA('S', 0) << 16), s, 64);

    CNewMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_NESTED));
    CNewMenu* file = Child(bar, 0);
    CString text;
    ASSERT_TRUE(file->GetMenuText(0, text));
    char a[65] = "";
    ::GetKeyNameTextA(static_cast<LONG>(::MapVirtualKeyA('A', 0) << 16), a, 64);
    // The command has two accelerators. They follow a single tab and are joined by a comma and a
    // space.
    EXPECT_EQ(CString("&Open\tCtrl+Shift+") + a + ", " + f5, text) << "in table order";
    ASSERT_TRUE(file->GetMenuText(3, text));
    EXPECT_EQ(CString("&Save\tCtrl+S"), text) << "an existing tab is kept";
    ASSERT_TRUE(file->GetMenuText(2, text));
    EXPECT_EQ(CString("&Recent"), text) << "popups show no accelerators";
    // The bar itself does not hold this item. The search by command goes down into the File popup
    // and gives the same text as asking there by position.
    ASSERT_TRUE(bar.GetMenuText(ID_CMD_SAVE, text, MF_BYCOMMAND));
    EXPECT_EQ(CString("&Save\tCtrl+S"), text) << "by command";

    file->SetAcceleratorSource(nullptr);
    ASSERT_TRUE(file->GetMenuText(3, text));
    EXPECT_EQ(CString("&Save"), text) << "no source: cut at the tab";
    // Replaces the null source, under which the next text would lack its keys anyway and prove
    // nothing about the option.
    file->SetAcceleratorSource(reinterpret_cast<HACCEL>(-1));
    SetShowAccelerators(0);
    ASSERT_TRUE(file->GetMenuText(0, text));
    EXPECT_EQ(CString("&Open"), text) << "option off";
    // The option is not tied to one menu, so it is switched on again for whatever runs afterwards.
    SetShowAccelerators(1);
    // The frame is declared after the application object and is destroyed before it, so the
    // pointer is cleared while the frame still exists.
    app.m_pMainWnd = nullptr;
    EXPECT_FALSE(file->GetMenuText(9, text)) << "past the records";
}

// A menu that tells who measured what.
struct ProbeMenu : CNewMenu {
    // Static, so that the bar and its popup write to the same list, and one look shows which
    // object was asked.
    static std::vector<std::pair<CNewMenu*, UINT>> measured;
    explicit ProbeMenu(HMENU parent = nullptr) : CNewMenu(parent) {}
    // Replaces the real measuring with a fixed size of 80 by 20 and records the object and the
    // item id. The override is reached through the virtual call, so the entry names the menu that
    // the routing picked.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
        measured.push_back({this, lpMIS->itemID});
        lpMIS->itemWidth = 80;
        lpMIS->itemHeight = 20;
    }
};
std::vector<std::pair<CNewMenu*, UINT>> ProbeMenu::measured;

TEST(NewMenuRouting, MeasureItemFindsTheHoldingMenu) {
    // The window is never shown; it is there to hold the bar. It cannot be a child window, because
    // those cannot have a menu.
    HWND w = ::CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED | WS_SYSMENU, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    CMenu plain;
    plain.CreatePopupMenu();
    // A command id equal to a menu handle that is not ours.
    UINT clash = static_cast<UINT>(reinterpret_cast<UINT_PTR>(plain.m_hMenu));
    ProbeMenu bar;
    bar.CreateMenu();
    bar.AppendODItem("&Go", MF_STRING, ID_CMD_A);
    bar.AppendODItem("&Clash", MF_STRING, clash);
    ProbeMenu* popup = new ProbeMenu(bar.m_hMenu);
    popup->CreatePopupMenu();
    popup->AppendODItem("&Inner", MF_STRING, ID_CMD_B);
    // With MF_POPUP the id argument is the sub-menu's handle, and Windows later sends that handle
    // as the item id when it asks for the size of this row.
    bar.AppendODItem("&Pop", MF_POPUP, reinterpret_cast<UINT_PTR>(popup->m_hMenu));
    ::SetMenu(w, bar);

    // The item data decides when it is given: ID_CMD_A with its own record goes to the bar, the
    // same id with 12345 is refused. A row named by its sub-menu handle is accepted with data 0
    // and is measured by the popup itself, not by the bar that shows it.
    struct Case {
        const char* what;
        UINT message;
        UINT ctlType;
        UINT itemID;
        ULONG_PTR data;
        BOOL handled;
        CNewMenu* by;
    } cases[] = {
        {"item of the window's menu", WM_MEASUREITEM, ODT_MENU, ID_CMD_A, reinterpret_cast<ULONG_PTR>(bar.GetRecord(0)),
         TRUE, &bar},
        {"command id equal to a foreign menu handle", WM_MEASUREITEM, ODT_MENU, clash,
         reinterpret_cast<ULONG_PTR>(bar.GetRecord(1)), TRUE, &bar},
        {"item of a popup", WM_MEASUREITEM, ODT_MENU, ID_CMD_B, reinterpret_cast<ULONG_PTR>(popup->GetRecord(0)), TRUE,
         popup},
        {"popup item by its sub-menu handle", WM_MEASUREITEM, ODT_MENU,
         static_cast<UINT>(reinterpret_cast<UINT_PTR>(popup->m_hMenu)), 0, TRUE, popup},
        {"id with other item data", WM_MEASUREITEM, ODT_MENU, ID_CMD_A, 12345, FALSE, nullptr},
        {"unknown id", WM_MEASUREITEM, ODT_MENU, 999, 0, FALSE, nullptr},
        {"not a menu item", WM_MEASUREITEM, ODT_BUTTON, ID_CMD_A, 0, FALSE, nullptr},
        {"another message", WM_DRAWITEM, ODT_MENU, ID_CMD_A, 0, FALSE, nullptr},
    };
    for (const auto& c : cases) {
        // The list is shared by all probe menus and would otherwise still hold the entry of the
        // case before.
        ProbeMenu::measured.clear();
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = c.ctlType;
        mis.itemID = c.itemID;
        mis.itemData = c.data;
        // The message is built by hand and given straight to the handler, so no message loop is
        // involved. The structure it points to has to stay alive during the call.
        MSG msg = {w, c.message, 0, reinterpret_cast<LPARAM>(&mis), 0, {0, 0}};
        EXPECT_EQ(c.handled, CNewMenu::HandleMeasureItem(&msg)) << c.what;
        if (c.by) {
            // Has to be exactly one entry, which also rules out a second menu measuring the same
            // item. It is asserted because the next line reads the first entry.
            ASSERT_EQ(1u, ProbeMenu::measured.size()) << c.what;
            EXPECT_EQ(c.by, ProbeMenu::measured[0].first) << c.what;
        } else {
            EXPECT_TRUE(ProbeMenu::measured.empty()) << c.what;
        }
    }
    ::SetMenu(w, nullptr);
    ::DestroyWindow(w);
}

TEST(NewMenuRouting, MenuCharMatchesAmpersandAndLetter) {
    CNewMenu menu;
    menu.CreatePopupMenu();
    menu.AppendODItem("Plain x", MF_STRING, 1);
    menu.AppendODItem("Fish && &xylophone", MF_STRING, 2);
    menu.AppendODItem("E&Xit", MF_STRING, 3);
    menu.AppendODItem("Tom&&x", MF_STRING, 4);
    // "Plain x" has no ampersand before its letter and is passed over, so position 1 is the first
    // match. "E&Xit" at position 2 would match too, but the first one wins. Capital and small
    // letters are treated alike, and a letter without a match gives 0.
    struct Case {
        UINT ch;
        LRESULT expected;
    } cases[] = {
        {'x', MAKELRESULT(1, MNC_EXECUTE)}, {'X', MAKELRESULT(1, MNC_EXECUTE)}, {'q', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CNewMenu::HandleMenuChar(c.ch, MF_POPUP, &menu)) << "char " << char(c.ch);
    menu.RemoveMenu(1, MF_BYPOSITION);
    // The same position is removed twice because "E&Xit" has moved up to 1. "Plain x" and "Tom&&x"
    // remain, which puts the latter at position 1.
    menu.RemoveMenu(1, MF_BYPOSITION);
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), CNewMenu::HandleMenuChar('x', MF_POPUP, &menu))
        << "\"&&x\" holds \"&x\" too";
    ::AppendMenuA(menu, MF_STRING, 5, "&Zoom");
    EXPECT_EQ(MAKELRESULT(2, MNC_EXECUTE), CNewMenu::HandleMenuChar('z', MF_POPUP, &menu))
        << "an item added behind the menu's back is synchronised";
    EXPECT_TRUE(InStep(menu));
    CMenu plain;
    plain.CreatePopupMenu();
    ::AppendMenuA(plain, MF_STRING, 1, "&x");
    // The text would match, but a menu that is no CNewMenu is left to the default handling, which
    // the result 0 stands for.
    EXPECT_EQ(0, CNewMenu::HandleMenuChar('x', MF_POPUP, &plain));
}

// ---------------------------------------------------------------------------

int IconSetCount() {
    // FALSE can give null when there is no list, which counts as no sets.
    CObList* list = MenuIconSetList(FALSE);
    return list ? static_cast<int>(list->GetCount()) : 0;
}

// The tray menu as the manager builds it.
struct TrayMenu {
    // Being the first member it is destroyed last, so the image list and the bitmaps are already
    // gone when the menu goes.
    CNewMenu menu;
    // Points to the popup returned by AddODPopup. The structure does not delete it: the main menu
    // disposes of it, as the test that counts menus before and after confirms.
    CNewMenu* language = nullptr;
    CImageList flags;
    CBitmap red, blue;
    TrayMenu() {
        menu.CreatePopupMenu();
        menu.SetMenuBackColor(RGB(255, 0, 255));
        // The calls give six rows: 0 Open, 1 separator, 2 Save, 3 Language, 4 separator and 5
        // Exit. Open and Save use the same bitmap on purpose, to show that its image is stored
        // once.
        menu.AddODItem(static_cast<UINT>(-1), "&Open", MF_BYPOSITION, ID_CMD_OPEN, IDB_SINGLE);
        menu.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
        menu.AddODItem(static_cast<UINT>(-1), "&Save", MF_BYPOSITION, ID_CMD_SAVE, IDB_SINGLE);
        language = menu.AddODPopup("&Language");
        // The image size of 20 by 20 has to match the bitmaps made by Fill.
        flags.Create(20, 20, ILC_COLOR24 | ILC_MASK, 2, 1);
        Fill(red, RGB(200, 0, 0));
        Fill(blue, RGB(0, 0, 200));
        // The mask colour does not occur in the red or the blue bitmap, so both images are opaque
        // all over.
        flags.Add(&red, RGB(255, 0, 255));
        flags.Add(&blue, RGB(255, 0, 255));
        // Both languages carry the command 2001 on purpose, with image 0 and then image 1. The
        // second call therefore also decides the icon of the first item.
        language->AddODItemImage(static_cast<UINT>(-1), "English", MF_BYPOSITION, 2001, &flags, 0);
        language->AddODItemImage(static_cast<UINT>(-1), "Deutsch", MF_BYPOSITION, 2001, &flags, 1);
        menu.AddODItemAt(static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
        menu.AddODItem(static_cast<UINT>(-1), "E&xit", MF_BYPOSITION, ID_CMD_C, -1);
        // The new text comes first and the old text, by which the row is found, second. The row is
        // a popup, so this also tests that a change of text does not lose the sub-menu.
        menu.SetODItemText("&Sprache", "&Language", -1);
    }
    void Fill(CBitmap& b, COLORREF c) {
        HDC screen = ::GetDC(nullptr);
        // The bitmap is made for the screen DC. A fresh memory DC holds a monochrome bitmap, and
        // one made to match it would lose the colours.
        b.CreateCompatibleBitmap(CDC::FromHandle(screen), 20, 20);
        HDC dc = ::CreateCompatibleDC(screen);
        // The former bitmap is kept so that it can be selected again before the DC is deleted. A
        // bitmap still selected into a DC could not be added to the image list.
        HGDIOBJ old = ::SelectObject(dc, b);
        HBRUSH brush = ::CreateSolidBrush(c);
        RECT r = {0, 0, 20, 20};
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }
};

TEST(NewMenuItems, TheManagersTrayMenu) {
    TrayMenu tray;
    CNewMenu& m = tray.menu;
    ASSERT_EQ(6u, m.GetMenuItemCount());
    EXPECT_TRUE(InStep(m));
    EXPECT_TRUE(InStep(*tray.language));
    // A separator has to stay a separator for Windows and be drawn by the library as well, so both
    // bits must be set.
    EXPECT_EQ(UINT(MFT_OWNERDRAW | MFT_SEPARATOR), FType(m, 1) & (MFT_OWNERDRAW | MFT_SEPARATOR));
    EXPECT_EQ(tray.language->m_hMenu, ::GetSubMenu(m, 3)) << "the popup row keeps its sub-menu";
    EXPECT_EQ(CString("&Sprache"), m.GetRecord(3)->m_szMenuText);
    EXPECT_TRUE(FType(m, 3) & MFT_OWNERDRAW) << "owner-drawn again";

    CNewMenuItemData* open = m.GetRecord(0);
    CNewMenuItemData* save = m.GetRecord(2);
    ASSERT_NE(nullptr, open->m_pMenuIcon);
    EXPECT_EQ(open->m_pMenuIcon, save->m_pMenuIcon) << "one image for a bitmap used twice";
    EXPECT_EQ(open->m_nMenuIconOffset, save->m_nMenuIconOffset);
    EXPECT_EQ(-1, m.GetRecord(5)->m_nMenuIconOffset) << "no icon";

    CNewMenuItemData* english = tray.language->GetRecord(0);
    CNewMenuItemData* deutsch = tray.language->GetRecord(1);
    ASSERT_NE(nullptr, english->m_pMenuIcon);
    EXPECT_EQ(english->m_pMenuIcon, deutsch->m_pMenuIcon);
    EXPECT_EQ(english->m_nMenuIconOffset, deutsch->m_nMenuIconOffset)
        << "two items of one command share the second icon";
    HDC dc = ::CreateCompatibleDC(nullptr);
    // Equal offsets do not tell which of the two images is shared, so the icon is drawn and its
    // centre compared with the blue of the second one.
    menutest::Surface s(20, 20);
    ::ImageList_Draw(english->m_pMenuIcon->m_IconsList, english->m_nMenuIconOffset, s.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(menutest::Hex(RGB(0, 0, 200)), menutest::Hex(s.At(10, 10)));
    ::DeleteDC(dc);
    EXPECT_EQ(20, tray.language->m_iconX) << "icon size grows to the largest icon";
}

TEST(NewMenuItems, BuildingAndDestroyingLeavesNothingBehind) {
    // Counted before the first build, so even that one must not leave a menu object in MFC's
    // handle map.
    int menus = AfxMapHMENU()->GetPermanentCount();
    { TrayMenu warm; }
    // Counted after one build, because what the first use sets up for good is no leak. The hundred
    // rounds that follow may not add to it.
    int sets = IconSetCount();
    for (int i = 0; i < 100; ++i) {
        TrayMenu tray;
    }
    EXPECT_EQ(menus, AfxMapHMENU()->GetPermanentCount());
    EXPECT_EQ(sets, IconSetCount());
}

TEST(NewMenuItems, ByCommandAndByPosition) {
    CNewMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_NESTED));
    CNewMenu* file = Child(bar, 0);
    CNewMenu* recent = Child(*file, 2);
    // Before the first item of the tree that carries the command, in a sub-menu.
    ASSERT_TRUE(bar.AddODItem(ID_CMD_DEEP, "&Before", MF_STRING, 150, -1));
    EXPECT_EQ(UINT_PTR(150), recent->GetRecord(0)->m_nID);
    EXPECT_TRUE(InStep(*recent));
    // Taken before the call that has to fail, to show that an unknown command adds nothing to the
    // bar.
    UINT items = bar.GetMenuItemCount();
    EXPECT_FALSE(bar.AddODItem(999, "&Nowhere", MF_STRING, 151, -1));
    EXPECT_EQ(items, bar.GetMenuItemCount());

    CNewMenu popup;
    popup.CreatePopupMenu();
    // The cases work on one popup in turn, so their order counts. By id the menu grows from 1 to
    // 2, 1 and then 2, 1, 3. Position -5 is refused and changes nothing, and the separator at
    // position 1 gives 2, 0, 1, 3.
    struct Case {
        const char* what;
        UINT pos;
        UINT flags;
        UINT_PTR id;
        BOOL ok;
        int at;  // where the item lands, -1 nowhere
    } cases[] = {
        {"append", static_cast<UINT>(-1), MF_BYPOSITION, 1, TRUE, 0},
        {"front", 0, MF_BYPOSITION, 2, TRUE, 0},
        {"past the end appends", 7, MF_BYPOSITION, 3, TRUE, 2},
        {"below -1", static_cast<UINT>(-5), MF_BYPOSITION, 4, FALSE, -1},
        {"id 0 is a separator", 1, MF_BYPOSITION | MF_STRING, 0, TRUE, 1},
    };
    for (const auto& c : cases) {
        BOOL ok = popup.AddODItem(c.pos, "item", c.flags, c.id, -1);
        EXPECT_EQ(c.ok, ok) << c.what;
        EXPECT_TRUE(InStep(popup)) << c.what;
        if (c.at >= 0) {
            EXPECT_EQ(c.id, popup.GetRecord(c.at)->m_nID) << c.what;
        }
    }
    // The caller asked for a string, but id 0 turns the item into a separator. The record also
    // keeps the MF_BYPOSITION that was passed in, which the appended separator below does not
    // have.
    EXPECT_EQ(UINT(MF_SEPARATOR | MF_OWNERDRAW | MF_BYPOSITION), popup.GetRecord(1)->m_nFlags);
    // Four items are there already, so this one gets position 4.
    popup.AppendODItem("sep", MF_STRING, 0);
    EXPECT_EQ(UINT(MF_SEPARATOR | MF_OWNERDRAW), popup.GetRecord(4)->m_nFlags);
}

TEST(NewMenuItems, ModifyVisitsEachOccurrenceWithItsOwnRecord) {
    CNewMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_NESTED));
    CNewMenu* file = Child(bar, 0);
    CNewMenu* recent = Child(*file, 2);
    // One call has to change both items that carry the command, one in File and one in its Recent
    // popup.
    ASSERT_TRUE(bar.ModifyODItem("&Opened", ID_CMD_OPEN, -1));
    CNewMenuItemData* first = file->GetRecord(0);
    // Valid until the Recent popup is deleted below; after that neither this record nor the popup
    // object may be used.
    CNewMenuItemData* second = recent->GetRecord(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(CString("&Opened"), first->m_szMenuText);
    EXPECT_EQ(CString("&Opened"), second->m_szMenuText);
    EXPECT_TRUE(InStep(*file));
    EXPECT_TRUE(InStep(*recent));
    // The first item's record survives the sub-menu of the other.
    ASSERT_TRUE(file->DeleteMenu(2, MF_BYPOSITION));
    EXPECT_TRUE(InStep(*file));
    EXPECT_EQ(CString("&Opened"), file->GetRecord(0)->m_szMenuText);
    EXPECT_FALSE(bar.ModifyODItem("x", 4242, -1)) << "no item carries the command";

    // The first colour fills the swatch and the second draws its border. The pixel checks below
    // take one point in the middle and one on the left edge.
    ASSERT_TRUE(bar.ModifyODItemColor(nullptr, ID_CMD_SAVE, RGB(0, 200, 0), RGB(0, 0, 0)));
    // Save stood at position 3 and moved up to 2 when the Recent row was deleted.
    CNewMenuItemData* save = file->GetRecord(2);
    ASSERT_NE(nullptr, save->m_pMenuIcon);
    menutest::Surface s(16, 15);
    ::ImageList_Draw(save->m_pMenuIcon->m_IconsList, save->m_nMenuIconOffset, s.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(menutest::Hex(RGB(0, 200, 0)), menutest::Hex(s.At(8, 7))) << "swatch fill";
    EXPECT_EQ(menutest::Hex(RGB(0, 0, 0)), menutest::Hex(s.At(0, 7))) << "swatch border";
}

TEST(NewMenuItems, RemovalKeepsRecordsOfTheRemainingItems) {
    // A and C share the id 7, so a removal that looked up records by id could hit the wrong one.
    auto build = [](CNewMenu& m) {
        m.CreatePopupMenu();
        m.AppendODItem("A", MF_STRING, 7);
        m.AppendODItem("B", MF_STRING, 8);
        m.AppendODItem("C", MF_STRING, 7);
    };
    {
        CNewMenu m;
        build(m);
        CNewMenuItemData* a = m.GetRecord(0);
        ASSERT_TRUE(m.RemoveMenu(2, MF_BYPOSITION)) << "second item of a repeated id";
        EXPECT_TRUE(InStep(m));
        EXPECT_EQ(a, m.GetRecord(0)) << "the first item keeps its record";
        // Position 5 lies past the end, and -1 does not mean the last item here as it does when
        // adding. Both are refused and leave the records as they are.
        EXPECT_FALSE(m.RemoveMenu(5, MF_BYPOSITION));
        EXPECT_FALSE(m.RemoveMenu(static_cast<UINT>(-1), MF_BYPOSITION));
        EXPECT_TRUE(InStep(m));
    }
    // Mode 0 removes the item found. Mode 3 keeps it and removes its direct neighbours: B leaves B
    // alone, and A leaves "AC". Mode 1 on the first item, mode 2 on the last and the unknown mode
    // 9 remove nothing. The result is the position before any removal, or -1 without a match.
    struct Case {
        const char* text;
        int mode;
        int found;
        const char* left;
    } cases[] = {
        {"A", 0, 0, "BC"}, {"A", 1, 0, "ABC"}, {"C", 2, 2, "ABC"}, {"B", 3, 1, "B"},
        {"A", 3, 0, "AC"}, {"C", 3, 2, "AC"},  {"B", 9, 1, "ABC"}, {"Z", 0, -1, "ABC"},
    };
    for (const auto& c : cases) {
        CNewMenu m;
        build(m);
        EXPECT_EQ(c.found, m.RemoveItemByText(c.text, c.mode)) << c.text << " mode " << c.mode;
        // Joins the texts in record order, so one comparison covers both what is left and its
        // order.
        std::string left;
        for (INT_PTR i = 0; i < m.GetRecordCount(); ++i)
            left += static_cast<LPCSTR>(m.GetRecord(i)->m_szMenuText);
        EXPECT_EQ(c.left, left) << c.text << " mode " << c.mode;
        EXPECT_TRUE(InStep(m));
    }
}

TEST(NewMenuItems, SystemCommandsRenumberedWhileOpenOnXp) {
    for (int os : {QV_OS_XP, QV_OS_NT4}) {
        MenuPlatformScope platform;
        platform->osCode = os;
        CNewMenu sys;
        // The items are added through the Windows functions, so the object has no records for them
        // until PreparePopup brings the two into step.
        sys.CreatePopupMenu();
        ::AppendMenuA(sys, MF_STRING, SC_RESTORE, "&Restore");
        ::AppendMenuA(sys, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        ::AppendMenuA(sys, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuA(sys, MF_STRING, SC_CLOSE, "&Close");
        sys.PreparePopup();
        EXPECT_TRUE(InStep(sys));
        // On XP the ids are one higher while the popup is open, for example 0xF061 in place of
        // 0xF060 for SC_CLOSE. On NT 4 they stay as they are.
        UINT shift = os == QV_OS_XP ? 1 : 0;
        EXPECT_EQ(UINT(SC_RESTORE) + shift, sys.GetMenuItemID(0)) << "os " << os;
        EXPECT_EQ(UINT(SC_MINIMIZE) + shift, sys.GetMenuItemID(1)) << "os " << os;
        EXPECT_EQ(UINT(SC_CLOSE) + shift, sys.GetMenuItemID(3)) << "os " << os;
        // Closing must bring the original ids back, or the system commands would keep the raised
        // numbers. On NT 4 the same call has nothing to undo.
        sys.OnClosePopup();
        EXPECT_EQ(UINT(SC_RESTORE), sys.GetMenuItemID(0));
        EXPECT_EQ(UINT(SC_CLOSE), sys.GetMenuItemID(3));
        EXPECT_TRUE(InStep(sys));
    }
}

TEST(NewMenuItems, BackgroundOnlyOnOurMenusInStylesWithABrush) {
    menutest::StyleScope styles;
    // The structure starts zeroed, so a menu without a background gives null.
    auto background = [](HMENU h) {
        MENUINFO mi = {};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIM_BACKGROUND;
        ::GetMenuInfo(h, &mi);
        return mi.hbrBack;
    };
    CNewMenu ours;
    ours.CreatePopupMenu();
    CMenu plain;
    plain.CreatePopupMenu();
    styles.Use(0);
    CNewMenu::ApplyMenuBackground(ours);
    EXPECT_EQ(nullptr, background(ours)) << "style 0 has no brush";
    styles.Use(2);
    CNewMenu::ApplyMenuBackground(ours);
    // The call is harmless for a plain menu: it is recognised as foreign and keeps its empty
    // background.
    CNewMenu::ApplyMenuBackground(plain);
    // The menu uses the style's own brush handle and not a copy, so the two can be compared
    // directly.
    EXPECT_EQ(GetMenuStyleBrush()->GetSafeHandle(), background(ours));
    EXPECT_EQ(nullptr, background(plain));
}

TEST(NewMenuItems, TextsIdsAndValues) {
    CNewMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_NESTED));
    CNewMenu* file = Child(bar, 0);
    ASSERT_TRUE(bar.ChangeItemId(ID_CMD_SAVE, 160));
    // The number Windows knows and the number in the record have to change together, since later
    // lookups use both.
    EXPECT_EQ(160u, file->GetMenuItemID(3));
    EXPECT_EQ(UINT_PTR(160), file->GetRecord(3)->m_nID);
    EXPECT_FALSE(bar.ChangeItemId(4242, 1));

    ::CheckMenuItem(*file, 0, MF_BYPOSITION | MF_CHECKED);
    // The check mark was set through Windows and not through the object, so the new text must not
    // rebuild the item from its record alone.
    ASSERT_TRUE(file->SetMenuText(0, "&Reopen"));
    EXPECT_TRUE(::GetMenuState(*file, 0, MF_BYPOSITION) & MF_CHECKED) << "the check stays";
    ASSERT_TRUE(file->SetMenuText(2, "R&ecent files")) << "a popup row";
    EXPECT_NE(nullptr, ::GetSubMenu(*file, 2)) << "keeps its sub-menu";
    EXPECT_TRUE(InStep(*file));
    // Both searches compare the full text including the ampersand. This one returns the sub-menu
    // object, the next one the position.
    EXPECT_EQ(Child(*file, 2), file->GetSubMenuByText("R&ecent files"));
    EXPECT_EQ(2, file->FindItemByText("R&ecent files"));

    EXPECT_TRUE(file->SetItemValue(0, 77));
    EXPECT_EQ(DWORD_PTR(77), file->GetItemValue(0));
    // With FALSE the first argument is a command and not a position; both ways reach the same
    // record.
    EXPECT_EQ(DWORD_PTR(77), file->GetItemValue(ID_CMD_OPEN, FALSE));
    EXPECT_FALSE(file->SetItemValue(40, 1));
    // -1 is the answer for a missing item, so a stored value of -1 could not be told apart from
    // it.
    EXPECT_EQ(static_cast<DWORD_PTR>(-1), file->GetItemValue(40));
}

}  // namespace
