/*
 * Records the messages that reach watched windows of one thread and compares them with an expected
 * list. Two thread hooks feed it, one for sent messages and one for messages taken from the queue.
 * Both find the recorder through a thread-local pointer, so it has to be made and destroyed on the
 * thread that owns the windows. Watch must come before the messages of interest, since Add drops
 * those of other windows. Data behind lParam is copied into MsgFields on arrival, and Compare
 * returns an empty string for a match or a table of both sequences.
 */
#include "qvtest/msgseq.h"

#include <cstdio>
#include <sstream>

namespace qvtest {

namespace {
// The recorder of this thread (hooks carry no user data); recorders nest.
thread_local MessageRecorder* t_current = nullptr;

struct Name {
    UINT id;
    const char* name;
};
// Searched from the top by MessageName; a message without an entry is still recorded and compared,
// and just prints as a number.
const Name kNames[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_SETFONT, "WM_SETFONT"},
    {WM_DRAWITEM, "WM_DRAWITEM"},
    {WM_MEASUREITEM, "WM_MEASUREITEM"},
    {WM_DELETEITEM, "WM_DELETEITEM"},
    {WM_COMPAREITEM, "WM_COMPAREITEM"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
    {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
    {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
    {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_DEVICECHANGE, "WM_DEVICECHANGE"},
    {WM_NULL, "WM_NULL"},
};
}  // namespace

// Each builder sets just the fields its message carries. Tests build expectations with the same
// functions that Of uses for recorded messages, so the untouched fields agree on both sides.
MsgFields MsgFields::Notify(UINT code, UINT_PTR idFrom) {
    MsgFields f;
    f.code = code;
    f.idFrom = idFrom;
    return f;
}

MsgFields MsgFields::DrawItem(UINT ctlType, UINT itemID, UINT itemState, UINT itemAction) {
    MsgFields f;
    f.ctlType = ctlType;
    f.itemID = itemID;
    f.itemState = itemState;
    f.itemAction = itemAction;
    return f;
}

MsgFields MsgFields::MeasureItem(UINT ctlType, UINT itemID) {
    MsgFields f;
    f.ctlType = ctlType;
    f.itemID = itemID;
    return f;
}

MsgFields MsgFields::WindowPos(UINT flags) {
    MsgFields f;
    f.flags = flags;
    return f;
}

// Reads the structure that lParam points to, so it must run while the message is being handled;
// the sender may reuse or free the memory afterwards. The message number alone decides how the
// pointer is read.
MsgFields MsgFields::Of(UINT message, LPARAM lParam) {
    if (lParam == 0) return {};
    switch (message) {
        case WM_NOTIFY: {
            const auto* p = reinterpret_cast<const NMHDR*>(lParam);
            return Notify(p->code, p->idFrom);
        }
        case WM_DRAWITEM: {
            const auto* p = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            return DrawItem(p->CtlType, p->itemID, p->itemState, p->itemAction);
        }
        case WM_MEASUREITEM: {
            const auto* p = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
            return MeasureItem(p->CtlType, p->itemID);
        }
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
            return WindowPos(reinterpret_cast<const WINDOWPOS*>(lParam)->flags);
        default:
            return {};
    }
}

// Compares all the fields whatever the message, which works because the fields a message does not
// carry are left alike by the builders.
bool MsgFields::operator==(const MsgFields& other) const {
    return code == other.code && idFrom == other.idFrom && ctlType == other.ctlType &&
           itemID == other.itemID && itemState == other.itemState && itemAction == other.itemAction &&
           flags == other.flags;
}

MessageRecorder::MessageRecorder() {
    previous_ = t_current;
    t_current = this;
    // The thread id limits the hook to this thread, which is also why no module handle is needed.
    // This hook sees a message before the window procedure gets it; one that DispatchMessage
    // delivers does not pass here and is left to the other hook.
    callHook_ = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProc, nullptr, GetCurrentThreadId());
    getHook_ = SetWindowsHookExA(WH_GETMESSAGE, GetMsgProc, nullptr, GetCurrentThreadId());
}

MessageRecorder::~MessageRecorder() {
    if (callHook_) UnhookWindowsHookEx(callHook_);
    if (getHook_) UnhookWindowsHookEx(getHook_);
    t_current = previous_;
}

void MessageRecorder::Watch(HWND hwnd, bool withChildren) {
    targets_.push_back({hwnd, withChildren});
}

void MessageRecorder::Clear() {
    messages_.clear();
}

std::vector<RecordedMsg> MessageRecorder::Messages() const {
    return messages_;
}

bool MessageRecorder::Watched(HWND hwnd) const {
    // IsChild is asked anew for each message and covers descendants at any depth, so a child
    // created after Watch counts as well.
    for (const Target& t : targets_)
        if (t.hwnd == hwnd || (t.withChildren && IsChild(t.hwnd, hwnd))) return true;
    return false;
}

void MessageRecorder::Add(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
    if (Watched(hwnd))
        messages_.push_back({hwnd, message, wParam, lParam, posted, MsgFields::Of(message, lParam)});
}

LRESULT CALLBACK MessageRecorder::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    MessageRecorder* self = t_current;
    if (code == HC_ACTION && self) {
        const CWPSTRUCT* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        self->Add(p->hwnd, p->message, p->wParam, p->lParam, false);
    }
    // Passed on whether or not it was recorded, so that other hooks in the chain still see the
    // message.
    return CallNextHookEx(self ? self->callHook_ : nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MessageRecorder::GetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
    MessageRecorder* self = t_current;
    // The hook also runs when a message is only peeked at and stays in the queue. Counting just
    // the removal keeps such a message from being recorded twice.
    if (code == HC_ACTION && self && wParam == PM_REMOVE) {
        const MSG* p = reinterpret_cast<const MSG*>(lParam);
        self->Add(p->hwnd, p->message, p->wParam, p->lParam, true);
    }
    return CallNextHookEx(self ? self->getHook_ : nullptr, code, wParam, lParam);
}

std::string MessageRecorder::MessageName(UINT message) {
    for (const Name& n : kNames)
        if (n.id == message) return n.name;
    char buf[16];
    // For example, WM_APP has no entry and gives "0x8000".
    std::snprintf(buf, sizeof(buf), "0x%04X", message);
    return buf;
}

// The fields the message carries, as "name=value" pairs.
static void PrintFields(std::ostream& out, UINT message, const MsgFields& f) {
    switch (message) {
        case WM_NOTIFY:
            // Notification codes of the common controls are negative numbers kept in a UINT: the
            // cast shows NM_CLICK as -2. Row may have left the stream in hex, hence the std::dec.
            out << std::dec << " code=" << static_cast<int>(f.code) << " id=" << f.idFrom;
            break;
        case WM_DRAWITEM:
            out << std::dec << " type=" << f.ctlType << " item=" << f.itemID << std::hex << " state=0x"
                << f.itemState << " action=0x" << f.itemAction;
            break;
        case WM_MEASUREITEM:
            out << std::dec << " type=" << f.ctlType << " item=" << f.itemID;
            break;
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
            out << std::hex << " flags=0x" << f.flags;
            break;
        default:
            break;
    }
}

// Prints only the parts chosen by the compare flags, so a row does not show a difference that was
// not checked.
static std::string Row(UINT message, WPARAM wParam, LPARAM lParam, const MsgFields& fields, int compare) {
    std::ostringstream out;
    out << MessageRecorder::MessageName(message);
    if (compare & ExpectedMsg::kWParam) out << " w=0x" << std::hex << static_cast<unsigned long long>(wParam);
    if (compare & ExpectedMsg::kLParam) out << " l=0x" << std::hex << static_cast<long long>(lParam);
    if (compare & ExpectedMsg::kFields) PrintFields(out, message, fields);
    return out.str();
}

std::string MessageRecorder::Compare(const std::vector<ExpectedMsg>& expected) const {
    // Keeps only recorded messages whose number occurs somewhere in expected. With WM_SIZE and
    // WM_PAINT expected, a WM_MOVE in between is ignored but a second WM_SIZE is a mismatch. An
    // empty expected list therefore matches whatever was recorded. The pointers refer into
    // messages_, which must not change until the report is built.
    std::vector<const RecordedMsg*> actual;
    for (const RecordedMsg& m : messages_)
        for (const ExpectedMsg& e : expected)
            if (e.message == m.message) {
                actual.push_back(&m);
                break;
            }
    // Equal sizes are checked first, as the loop indexes expected by positions in actual.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        const ExpectedMsg& e = expected[i];
        const RecordedMsg& a = *actual[i];
        same = a.message == e.message && (!(e.compare & ExpectedMsg::kWParam) || a.wParam == e.wParam) &&
               (!(e.compare & ExpectedMsg::kLParam) || a.lParam == e.lParam) &&
               (!(e.compare & ExpectedMsg::kFields) || a.fields == e.fields);
    }
    // Empty means equal, so a test can compare the result with "" and get the table as its failure
    // text.
    if (same) return "";
    std::ostringstream out;
    out << "message sequence differs\n  #  expected                                           actual\n";
    // The longer sequence sets the number of rows; the shorter one is filled up with "-".
    const size_t rows = actual.size() > expected.size() ? actual.size() : expected.size();
    const int all = ExpectedMsg::kWParam | ExpectedMsg::kLParam | ExpectedMsg::kFields;
    for (size_t i = 0; i < rows; ++i) {
        std::string e = i < expected.size() ? Row(expected[i].message, expected[i].wParam, expected[i].lParam,
                                                  expected[i].fields, expected[i].compare)
                                            : "-";
        // Both columns of a row follow the flags of the expected entry. A surplus recorded message
        // has no such entry and is shown in full.
        const int cmp = i < expected.size() ? expected[i].compare : all;
        std::string a = i < actual.size() ? Row(actual[i]->message, actual[i]->wParam, actual[i]->lParam,
                                                actual[i]->fields, cmp)
                                          : "-";
        char line[256];
        std::snprintf(line, sizeof(line), "%3zu  %-50s %s\n", i, e.c_str(), a.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace qvtest
