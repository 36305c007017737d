#pragma once
// A bitmap-shaped, top-most popup that slides out of the taskbar's screen
// edge without taking the focus, stays a while and slides back; clicks on
// its title or body text are posted to the window that created it.
#include "afxwin.h"

#define WM_POPUP_TEXTCLICK (WM_USER + 124)
#define WM_POPUP_TITLECLICK (WM_USER + 125)

// One look of the popup: its background, shape, texts and title area.
struct PopupAppearance {
    CBitmap bitmap;
    HRGN region = nullptr;  // owned
    int width = 0;
    int height = 0;
    RECT titleRect = {0, 0, 0, 0};  // window coordinates
    CString text;
    CString title;
};

class CPopupNotify : public CWnd {
    DECLARE_DYNAMIC(CPopupNotify)
public:
    enum State { kHidden = 0, kShowing = 1, kWaiting = 2, kHiding = 3 };
    enum Edge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
    enum { kTimerShow = 1, kTimerStay = 2, kTimerHide = 3 };

    CPopupNotify();
    ~CPopupNotify() override;

    BOOL Create(CWnd* parent);

    // Each replaces both backgrounds only when both load; the window takes
    // appearance A's shape.
    BOOL SetSkinBitmap(UINT idA, UINT idB, COLORREF transparentA, COLORREF transparentB);
    BOOL SetSkinBitmap(CBitmap* a, CBitmap* b, COLORREF transparentA, COLORREF transparentB);
    BOOL SetSkinBitmap(LPCTSTR fileA, LPCTSTR fileB, COLORREF transparentA, COLORREF transparentB);
    // Three frames side by side: normal, hover, pressed. A colour of -1 builds no close region.
    BOOL SetCloseButton(UINT id, int xA, int yA, int xB, int yB, int red = -1, int green = -1, int blue = -1);
    BOOL SetCloseButton(CBitmap* bitmap, int xA, int yA, int xB, int yB, COLORREF transparent);
    BOOL SetCloseButton(LPCTSTR file, int xA, int yA, int xB, int yB, int red = -1, int green = -1,
                        int blue = -1);

    void SetTextA(LPCTSTR text, LPCTSTR title);
    void SetTextB(LPCTSTR text, LPCTSTR title);
    const CString& GetText(BOOL forA) const { return forA ? m_A.text : m_B.text; }
    const CString& GetTitle(BOOL forA) const { return forA ? m_A.title : m_B.title; }
    void SetTitleRect(BOOL forA, RECT rect);
    void SetTextRect(BOOL forA, RECT rect);
    // Style bits: 1 bold, 2 italic, 4 underline.
    void SetTitleFont(LPCTSTR face, int size, int normalStyle, int hoverStyle);
    void SetTextFont(LPCTSTR face, int size, int normalStyle, int hoverStyle);
    void SetTitleColors(COLORREF normal, COLORREF hover);
    void SetTextColors(COLORREF normal, COLORREF hover);
    void SetTextFormat(UINT flags) { m_nTextFormat = flags; }
    void SetAppearance(BOOL useA) { m_bUseA = useA; }

    // Starts the slide-in, or keeps (or brings back) a popup already out.
    void Show(UINT showMs, UINT stayMs, UINT hideMs);
    void ShowDefault(BOOL useA);
    void Hide();

    int GetState() const { return m_nState; }
    int GetEdge() const { return m_nEdge; }
    UINT GetTick() const { return m_nTick; }

    // The slide arithmetic: at most one step per pixel of the extent, one
    // step per tick at the fastest.
    struct Timing {
        UINT showPeriod, showStep, hidePeriod, hideStep;
    };
    static Timing ComputeTiming(UINT showMs, UINT hideMs, UINT extent, UINT tick);

    // What the system says of its taskbar.
    struct TaskbarInfo {
        BOOL found;
        BOOL visible;
        RECT rect;
    };
    // The strip the popup slides out of: the taskbar when there is a usable
    // one, else the side where the work area stops short of the screen.
    RECT GetTaskbarRect() const;

    // Whether the system is of the NT line (a 10 ms tick, else 50 ms); read
    // once per popup, at construction.
    static BOOL (*s_pfnIsNtPlatform)();
    static BOOL IsNtPlatform();

protected:
    // The taskbar window's state; a seam, so that tests can feed rectangles.
    virtual TaskbarInfo QueryTaskbar() const;

    PopupAppearance& Current() { return m_bUseA ? m_A : m_B; }
    BOOL ReplaceBackgrounds(HBITMAP a, HBITMAP b, COLORREF transparentA, COLORREF transparentB);
    BOOL ReplaceClose(HBITMAP bitmap, int xA, int yA, int xB, int yB, BOOL withRegion, COLORREF transparent);
    void MakeFonts(LOGFONT& normal, LOGFONT& hover, CFont& normalFont, CFont& hoverFont, LPCTSTR face,
                   int size, int normalStyle, int hoverStyle);
    void Place();
    void RedrawNow();

    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    PopupAppearance m_A;
    PopupAppearance m_B;
    CBitmap m_Close;
    HRGN m_hCloseRgn;  // owned
    int m_nCloseWidth;
    int m_nCloseHeight;
    POINT m_ptCloseA;
    POINT m_ptCloseB;
    BOOL m_bUseA;
    HWND m_hParent;
    CFont m_TitleFont, m_TitleHoverFont, m_TextFont, m_TextHoverFont;
    LOGFONT m_lfText, m_lfTextHover, m_lfTitle, m_lfTitleHover;
    COLORREF m_crTitle, m_crTitleHover, m_crText, m_crTextHover;
    HCURSOR m_hCursor;
    RECT m_rcTextA;
    RECT m_rcTextB;
    UINT m_nTextFormat;
    BOOL m_bTitleHot, m_bTextHot, m_bCloseHot, m_bClosePressed, m_bMouseOver, m_bStayWhileHovered;
    int m_nState;
    int m_nEdge;
    UINT m_nTick;
    UINT m_nStayMs;
    UINT m_nShowPeriod, m_nHidePeriod;
    int m_nX, m_nY, m_nCx, m_nCy;
    int m_nShowStep, m_nHideStep;
};
