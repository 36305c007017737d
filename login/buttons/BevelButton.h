#pragma once
// Owner-drawn buttons that look the same on every system: rounded 3-D bevels
// drawn line by line from the system colours (push button, check box, radio
// button) and a disclosure toggle with a coloured, animated triangle.
//
// A dialog binds a button control to one of these classes with DDX_Control;
// the class makes the control owner-drawn when it subclasses it. Every paint
// is built in an off-screen bitmap and copied to the screen in one transfer.
#include <afxwin.h>

class CBevelButton : public CButton {
    DECLARE_DYNAMIC(CBevelButton)
public:
    enum Kind { kPush = 0, kCheckBox = 1, kRadio = 2, kDisclosure = 3 };

    CBevelButton();
    ~CBevelButton() override;

    void SetBold(int bold);
    int GetBold() const { return bold; }
    // Check boxes and radio buttons only: 0, 1 or 2 (the third state of a check box).
    void SetCheck(int state);
    int GetCheck() const { return checkState; }
    // An image shown instead of the caption; at most one of the two is set.
    void SetIcon(HICON icon);
    void SetBitmap(HBITMAP bitmap);
    // 0 none, 1 raised, 2 sunken.
    void SetImageFrame(int style);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    explicit CBevelButton(int kind);
    void PreSubclassWindow() override;

    // Colours and pens from the system colours (and the toggle's own face colour).
    virtual void ComputeColors();
    void CreatePens();
    void DeletePens();
    // A window redraw with invalidate, erase and immediate update.
    void Redraw(LPCRECT part = nullptr);
    // Sends the parent the click notification of this button.
    void NotifyClick();
    // The font the caption is drawn with (the window's, bold when asked); the
    // caller deletes a bold font it gets back in boldFont.
    CFont* CaptionFont(CFont& boldFont);
    // The mark's place for a check box or radio button (not push-like).
    CRect MarkRect(const CRect& r) const;
    // The press of a check box or radio button by mouse or space bar.
    void BeginPress();
    void TrackPress(CPoint point);
    // Ends a press; true when it was this button's own press and ended inside it.
    bool EndPress(CPoint point);
    void SpaceDown(UINT nChar);
    // The button type the control had before it became owner-drawn.
    UINT OriginalType() const { return originalType; }

    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    int bold = 0;
    int glyphStyle = 0;  // check-box mark: 0 tick, 1 cross
    int imageFrame = 0;
    int kind = kPush;
    CSize imageSize{0, 0};
    HICON iconHandle = nullptr;
    HBITMAP bitmapHandle = nullptr;
    int pressed = 0;
    int checkState = 0;

    CPen highlightPen, facePen, lightPen, midPen, shadowPen, darkPen, deepPen;
    COLORREF highlight = 0, light = 0, face = 0, mid = 0, shadow = 0, dark = 0, deep = 0;

private:
    void DrawPushFrame(CDC& dc, const CRect& r, UINT state, DWORD style);
    void DrawPushLikeFrame(CDC& dc, const CRect& r, UINT state, DWORD style);
    void DrawRaisedBevel(CDC& dc, const CRect& r);
    void DrawSunkenBevel(CDC& dc, const CRect& r);
    // Draws the image or the caption and returns the rectangle it took.
    CRect DrawImage(CDC& dc, const CRect& r, UINT state, DWORD style);
    CRect DrawCaption(CDC& dc, const CRect& r, UINT state, DWORD style);
    void DrawCheckMark(CDC& dc, const CRect& mark, UINT state, DWORD style);
    void DrawRadioMark(CDC& dc, const CRect& mark, UINT state, DWORD style);

    UINT originalType = BS_PUSHBUTTON;
};

class CBevelCheckBox : public CBevelButton {
    DECLARE_DYNAMIC(CBevelCheckBox)
public:
    CBevelCheckBox() : CBevelButton(kCheckBox) {}
    void SetGlyphStyle(int style);
    int GetGlyphStyle() const { return glyphStyle; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};

class CBevelRadioButton : public CBevelButton {
    DECLARE_DYNAMIC(CBevelRadioButton)
public:
    CBevelRadioButton() : CBevelButton(kRadio) {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // Unchecks every other radio button of this class in the dialog group.
    void ClearGroup();
    // The first checked radio button of this class in the group, or null.
    CBevelRadioButton* CheckedInGroup();

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    // Calls fn for each radio button of this class in the group, this one first.
    template <class Fn>
    void ForEachInGroup(Fn fn);
};

class CDisclosureButton : public CBevelButton {
    DECLARE_DYNAMIC(CDisclosureButton)
public:
    CDisclosureButton();
    // The triangle's colour; takes effect at the next paint.
    void SetColor(COLORREF color);
    void SetGlyphLeft(int left);
    void SetExpanded(int open);
    int IsExpanded() const { return expanded; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    void ComputeColors() override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    int animate = 0;
    int glyphLeft = 0;
    int expanded = 0;
    int tracking = 0;

private:
    COLORREF color_;
};
