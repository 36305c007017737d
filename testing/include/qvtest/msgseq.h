#pragma once
// Records the messages that windows receive and compares them with a table.
//
// The recorder watches with thread hooks (sent messages when they are
// delivered, posted ones when they are fetched), so it changes nothing about
// the windows it watches. It must be made on the thread that owns them.
#include <windows.h>

#include <string>
#include <vector>

namespace qvtest {

// Fields of the record that lParam points to, copied when the message arrives
// (the pointer is stale once it has been handled). Which fields depends on the
// message; the others stay 0:
//   WM_NOTIFY                 code, idFrom (NMHDR)
//   WM_DRAWITEM               ctlType, itemID, itemState, itemAction
//   WM_MEASUREITEM            ctlType, itemID
//   WM_WINDOWPOSCHANGING/ED   flags (WINDOWPOS)
struct MsgFields {
    UINT code = 0;
    UINT_PTR idFrom = 0;
    UINT ctlType = 0;
    UINT itemID = 0;
    UINT itemState = 0;
    UINT itemAction = 0;
    UINT flags = 0;

    static MsgFields Notify(UINT code, UINT_PTR idFrom);
    static MsgFields DrawItem(UINT ctlType, UINT itemID, UINT itemState, UINT itemAction);
    static MsgFields MeasureItem(UINT ctlType, UINT itemID);
    static MsgFields WindowPos(UINT flags);
    // The fields a message carries, read from its lParam.
    static MsgFields Of(UINT message, LPARAM lParam);

    bool operator==(const MsgFields& other) const;
};

struct RecordedMsg {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;
    MsgFields fields;
};

// One row of an expected table; wParam, lParam and the pointed-to fields are
// compared when their flag is set.
struct ExpectedMsg {
    UINT message;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    enum : int { kMessage = 0, kWParam = 1, kLParam = 2, kFields = 4 };
    int compare = kMessage;
    MsgFields fields = {};
};

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Watches hwnd (and its descendants when withChildren).
    void Watch(HWND hwnd, bool withChildren = false);
    void Clear();
    std::vector<RecordedMsg> Messages() const;

    // Compares the recorded messages whose ids appear in the table (others are
    // left out, since the system sends many of its own) with the table, in
    // order. Returns "" on a match, else both lists side by side.
    std::string Compare(const std::vector<ExpectedMsg>& expected) const;

    // A readable name for a message id ("WM_COMMAND", or "0x0401").
    static std::string MessageName(UINT message);

private:
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GetMsgProc(int code, WPARAM wParam, LPARAM lParam);
    bool Watched(HWND hwnd) const;
    void Add(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted);

    struct Target {
        HWND hwnd;
        bool withChildren;
    };
    std::vector<Target> targets_;
    std::vector<RecordedMsg> messages_;
    HHOOK callHook_ = nullptr;
    HHOOK getHook_ = nullptr;
    MessageRecorder* previous_ = nullptr;
};

}  // namespace qvtest
