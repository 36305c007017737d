#pragma once
// A number row: an edit for the number and two arrow buttons that step it,
// repeating while an arrow is held.
#include "afxwin.h"

#include "propgrid/OptionTreeWindowItem.h"

#define OTSI_EDITABLE 0x400  // the user may change the text
#define OTSI_WRAP 0x40000    // stepping past a limit jumps to the other one

// Private messages inside the spinner.
#define WM_OTSPIN_EDITLOST (WM_USER + 258)  // posted: the edit lost the focus outside the spinner
#define WM_OTSPIN_CHANGED (WM_USER + 259)   // posted: the edit's text changed
#define WM_OTSPIN_UP (WM_USER + 260)        // sent: Up pressed in the edit
#define WM_OTSPIN_DOWN (WM_USER + 261)      // sent: Down pressed in the edit

// The context menu's Select All command.
#define OTSI_SELECTALL 0x7400

class COptionTree;
class COptionTreeSpinnerButton;

class COptionTreeSpinnerEdit : public CEdit {
public:
    void SetOwner(COptionTreeSpinnerButton* pOwner) { m_pOwner = pOwner; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Whether the owner lets the user change the text.
    BOOL Editable() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnChange();

    COptionTreeSpinnerButton* m_pOwner = nullptr;

    DECLARE_MESSAGE_MAP()
};

class COptionTreeSpinnerButton : public CWnd {
public:
    enum { kEditId = 1000, kRepeatTimer = 1000 };

    void SetRange(double lower, double upper) {
        m_lower = lower;
        m_upper = upper;
    }
    void GetRange(double* lower, double* upper) const {
        *lower = m_lower;
        *upper = m_upper;
    }
    void SetOption(DWORD mask, int on);
    int IsOption(DWORD mask) const { return (m_dwOptions & mask) ? 1 : 0; }

    void SetValue(double value);
    void SetValue(float value);
    void SetValue(int value);
    void SetValue(long value);
    void SetValue(UINT value);
    BOOL GetValue(double& value) const;
    BOOL GetValue(float& value) const;
    BOOL GetValue(int& value) const;
    BOOL GetValue(long& value) const;
    BOOL GetValue(UINT& value) const;
    double GetValue() const;

    CString GetText() const;
    COptionTreeSpinnerEdit& GetEdit() { return m_edit; }
    void SetTree(COptionTree* pTree) { m_pTree = pTree; }
    // Keyboard timing read at creation.
    UINT GetFirstDelay() const { return m_nFirstDelay; }
    UINT GetRepeatInterval() const { return m_nRepeat; }
    BOOL IsRepeating() const { return m_bTimer; }

    // At least one digit and none of the letters and signs below.
    static int IsNumericText(LPCSTR lpszText);

    void StepUp();
    void StepDown();

protected:
    void PlaceEdit();
    void Press(CPoint point);
    void StopRepeat();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnEditUp(WPARAM, LPARAM);
    afx_msg LRESULT OnEditDown(WPARAM, LPARAM);

    COptionTree* m_pTree = nullptr;
    double m_upper = 100.0;
    double m_lower = 0.0;
    CRect m_rcUp;
    CRect m_rcDown;
    int m_bDownPressed = 0;
    int m_bUpPressed = 0;
    CPoint m_ptPress;
    int m_nTimerPhase = 0;
    COptionTreeSpinnerEdit m_edit;
    UINT m_nFirstDelay = 500;
    UINT m_nRepeat = 200;
    DWORD m_dwOptions = 0;
    BOOL m_bTimer = FALSE;

    DECLARE_MESSAGE_MAP()
};

class COptionTreeSpinnerItem : public COptionTreeWindowItem<COptionTreeSpinnerButton> {
public:
    COptionTreeSpinnerItem();

    int CreateWindowItem(DWORD dwOptions, double value, double lower, double upper);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnEditLost(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
