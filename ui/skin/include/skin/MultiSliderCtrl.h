#pragma once
// The zone slider: a coloured channel with triangle markers, one per peg in
// each marker row, that the user selects, drags and steps; every change goes
// to the parent as WM_NOTIFY with an NMMULTISLIDER record.
#include "afxcmn.h"

#include <skin/MultiSlider.h>
#include <skin/SkinControlIdentity.h>

class CMultiSliderRenderer;

#define MULTISLIDER_CLASSNAME "MFCMultiSliderCtrl"

enum {
    MSN_SELCHANGE = 1,   // a press, or after a deletion
    MSN_PEGMOVING = 2,   // each accepted drag step
    MSN_PEGMOVED = 3,    // release, or an accepted key step
    MSN_PEGREMOVED = 4,  // a deletion
    MSN_CHANGED = 7,     // after each 2 and 3, and last after a deletion
};

// Index of the peg concerned: 0..n-1 a peg, -3 the start end, -2 the far end, -1 none.
struct NMMULTISLIDER {
    NMHDR hdr;
    CPeg peg;
    int index;
};

class CMultiSliderCtrl : public CWnd, public SkinControlIdentity {
    DECLARE_DYNAMIC(CMultiSliderCtrl)
public:
    enum { kMaxPegs = 8 };

    // Registers the window class, so that dialog templates naming it can be created.
    CMultiSliderCtrl();
    ~CMultiSliderCtrl() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

    // FALSE, with nothing changed, for null arrays, a count outside 0..8 or
    // an empty range. positions has count entries, colors count + 1 (start
    // colour, then one per peg; the end takes colors[count]), gaps 8 or null.
    BOOL SetPegs(float min, float max, int count, const float* positions, const float* gaps,
                 const COLORREF* colors);
    void SetPegColors(const COLORREF* colors);
    void SetPegValues(const float* gaps);
    int SetSelIndex(int index);
    int GetSelIndex() const { return m_nSelIndex; }
    void EnableToolTips(BOOL enable);
    void SetMarkerOption(BOOL row1, BOOL on);
    BOOL GetMarkerOption(BOOL row1) const;
    void SetToolTipFormat(const CString& format) { m_strToolTipFormat = format; }
    CString GetToolTipFormat() const { return m_strToolTipFormat; }
    CMultiSlider* GetModel() { return &m_Model; }
    float GetMaxPosition() const { return m_Model.GetMaxPosition(); }
    int GetPegCount() const { return m_nPegCount; }
    void SetBkColor(COLORREF color) { m_BkColor = color; }
    void SetUseSysColor(BOOL use) { m_bUseSysColor = static_cast<BYTE>(use ? 1 : 0); }
    void SetOrientation(int orientation) { m_nOrientation = orientation; }
    void GetSelectedPeg(CPeg& out) const;
    int SetSelectedPegPos(float pos, BOOL redraw);
    COLORREF SetSelectedPegColor(COLORREF color, BOOL redraw);
    void DeleteSelected(BOOL redraw);

    CMultiSliderRenderer* GetRenderer() const { return m_pRenderer; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    friend class CMultiSliderRenderer;

    // The selection as the handlers may use it: a peg index at or past the
    // model's count (left over from an earlier peg set) counts as none.
    int ValidSel() const;
    // The clamp that keeps a peg its minimum gaps from its neighbours: TRUE
    // when x is acceptable, else FALSE with the violated limit in peg.
    BOOL ClampPeg(float x, int index, int count, CPeg& peg) const;
    void Notify(UINT code, const CPeg& peg, int index);
    HBRUSH BackgroundBrush(CBrush& own) const;
    void UpdateDragTip(const CPeg& peg, CPoint point);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    BYTE m_bUseSysColor;
    COLORREF m_BkColor;
    float m_fMinGap[kMaxPegs];
    int m_nPegCount;
    int m_nMarkerSize;
    COLORREF m_SelMarkerColor;
    COLORREF m_MarkerColor;
    CMultiSlider m_Model;
    int m_nThickness;
    int m_nSelIndex;
    CPoint m_ptPress;
    BOOL m_bToolTips;
    CString m_strToolTipFormat;
    int m_nOrientation;
    CMultiSliderRenderer* m_pRenderer;
};
