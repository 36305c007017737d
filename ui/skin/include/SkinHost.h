#pragma once
// What ties a skinned control to the dialog that hosts it.
#include "afxwin.h"

// Every control that a skin loader styles carries its place in the dialog's
// control table; the dialog fills it when it registers the control.
class CSkinIdentity {
public:
    void SetSkinIdentity(int nControlId, int nLanguageKeyId, int nTableIndex) {
        m_nControlId = nControlId;
        m_nLanguageKeyId = nLanguageKeyId;
        m_nTableIndex = nTableIndex;
    }

    int m_nControlId = 0;
    int m_nLanguageKeyId = 0;
    int m_nTableIndex = 0;

protected:
    ~CSkinIdentity() = default;
};

// The two things a skinned control asks of its dialog. The skinned dialog
// base implements it; a control on any other parent simply finds no host.
class ISkinHost {
public:
    // The memory DC holding the dialog's skin background, or null when none.
    virtual CDC* GetSkinBackgroundDC() = 0;
    // A skinned command button with this control id was clicked.
    virtual void NotifySkinButton(UINT nControlId) = 0;

protected:
    ~ISkinHost() = default;
};

// The host of a control: the permanent object of its parent, when that is a
// skin host; null otherwise (no parent, a parent without an object of ours,
// or an object of another kind).
ISkinHost* SkinHostOf(const CWnd* pControl);
