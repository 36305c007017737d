#pragma once
// The one-tool tooltip of the skinned button and edit.
#include "afxcmn.h"

class CSkinToolTip {
public:
    // Nothing for an empty text. Otherwise keeps the text; once the tooltip
    // exists, adds tool 1 over the owner's client rectangle when it has no
    // tool yet, sets the tool's text and (de)activates it by the stored state.
    // The tooltip window itself waits for the first mouse message (Relay) or
    // for Get: a dialog full of buttons starts without a window per tip.
    void SetText(CWnd& owner, LPCTSTR lpszText);
    // Stores the state; acts on a tooltip that exists and has a tool.
    void Activate(BOOL bActivate);
    // Creates the tooltip when a mouse message comes and hands it the
    // message; the tool first takes the owner's current client rectangle.
    void Relay(CWnd& owner, MSG* pMsg);
    // The tooltip, made (with the text kept so far) when it is not yet.
    CToolTipCtrl& Get(CWnd& owner) {
        Make(owner);
        return m_toolTip;
    }

    CToolTipCtrl m_toolTip;
    BOOL m_bActive = FALSE;

private:
    BOOL Make(CWnd& owner);
    void ApplyText(CWnd& owner);

    CString m_strText;  // the tool's text as last given
    CRect m_rcTool;     // the tool's rectangle as last given
};
