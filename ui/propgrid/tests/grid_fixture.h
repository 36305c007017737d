#pragma once
// Shared fixture of the grid tests: a visible host window that owns a tree and
// records every WM_NOTIFY the tree sends (code, item, and the tree's focused
// item at that moment), answering a programmable result per code.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "propgrid/OptionTree.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"

namespace gridtest {

struct Notice {
    int code;
    COptionTreeItem* item;
    COptionTreeItem* focusedThen;
};

class NotifyHost : public CWnd {
public:
    std::vector<Notice> notices;
    std::map<int, LRESULT> answers;  // result per code (0 when absent)
    COptionTree* tree = nullptr;
    // Runs inside the notification, before the answer is returned.
    std::function<void(const OptionTreeNotify&)> onNotify;

    BOOL CreateHost(int x, int y, int width, int height) {
        LPCSTR cls =
            AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
        return CreateEx(0, cls, "Grid host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                        nullptr, nullptr);
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Notice& n : notices)
            codes.push_back(n.code);
        return codes;
    }
    int Count(int code) const {
        int count = 0;
        for (const Notice& n : notices)
            count += (n.code == code);
        return count;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            const OptionTreeNotify* n = reinterpret_cast<const OptionTreeNotify*>(lParam);
            const int code = static_cast<int>(n->hdr.code);
            notices.push_back({code, n->item, tree ? tree->GetFocusedItem() : nullptr});
            if (onNotify) onNotify(*n);
            auto it = answers.find(code);
            return it == answers.end() ? 0 : it->second;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Pixels of `color` inside `area` of a capture.
inline int CountColor(const qvtest::Capture& c, const CRect& area, COLORREF color) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            n += (c.At(x, y) == color);
    }
    return n;
}

// A host 300 x 300 at (40, 40) with a tree filling it (options 0x2 unless told).
class GridTest : public ::testing::Test {
protected:
    void MakeTree(DWORD options = OTO_NOTIFY, int width = 300, int height = 300) {
        ASSERT_TRUE(host.CreateHost(40, 40, width, height));
        host.tree = &tree;
        ASSERT_TRUE(
            tree.Create(WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, width, height), &host, options, 258));
        tree.SetNotify(1, &host);
        if (!(options & OTO_NOTIFY)) tree.SetNotify(0, &host);
        qvtest::PumpPending();
    }
    void TearDown() override {
        tree.DeleteAllItems();
        if (tree.GetSafeHwnd()) tree.DestroyWindow();
        if (host.GetSafeHwnd()) host.DestroyWindow();
        qvtest::PumpPending();
        AfxDeleteTempMaps();
    }
    CWnd* List() { return tree.GetListWindow(); }
    // Sends a left click (down and up) to the list at a client point.
    void ClickList(int x, int y) {
        List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        List()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Key(UINT vk) { List()->SendMessage(WM_KEYDOWN, vk, 1); }
    void Repaint() {
        tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        qvtest::PumpPending();
    }

    NotifyHost host;
    COptionTree tree;
};

inline COptionTreeItem* Plain(const char* label) {
    COptionTreeItem* item = new COptionTreeItem;
    item->SetLabelText(label);
    return item;
}

}  // namespace gridtest
