#pragma once
// The one-tool tooltip of the skinned button and edit.
#include "afxcmn.h"

class CSkinToolTip {
public:
    // Nothing for an empty text. Otherwise creates the tooltip when needed,
    // adds tool 1 over the owner's client rectangle when it has no tool yet,
    // sets the tool's text and (de)activates it by the stored state.
    void SetText(CWnd& owner, LPCTSTR lpszText);
    // Stores the state; acts on a tooltip that exists and has a tool.
    void Activate(BOOL bActivate);
    // Creates the tooltip when needed and hands it the message; the tool
    // first takes the owner's current client rectangle.
    void Relay(CWnd& owner, MSG* pMsg);

    CToolTipCtrl m_toolTip;
    BOOL m_bActive = FALSE;

private:
    BOOL Make(CWnd& owner);

    CRect m_rcTool;  // the tool's rectangle as last given
};
