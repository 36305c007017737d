#pragma once
// What ties a skinned control to the dialog that hosts it.
#include <skin/SkinControlIdentity.h>
#include "afxwin.h"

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
