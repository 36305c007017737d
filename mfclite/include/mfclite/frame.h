#pragma once
// CFrameWnd: for now only what menus ask of a main frame, its accelerator
// table.
#include "mfclite/wnd.h"

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // From the resource module; FALSE when the table is missing. A frame
    // keeps one table: a second load replaces the first.
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    // The table that the frame's commands are bound to (null when none).
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }

    HACCEL m_hAccelTable = nullptr;
};
