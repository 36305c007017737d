#pragma once
// Paints the zone slider, computes its geometry and runs its tooltips: a
// static tooltip with one tool per marker and one for the channel, and a
// tracking tip that follows a dragged peg's value.
#include "afxcmn.h"

#include <skin/MultiSlider.h>

#include <vector>

class CMultiSliderCtrl;

class CMultiSliderRenderer {
public:
    explicit CMultiSliderRenderer(CMultiSliderCtrl* owner);
    virtual ~CMultiSliderRenderer();
    CMultiSliderRenderer(const CMultiSliderRenderer&) = delete;
    CMultiSliderRenderer& operator=(const CMultiSliderRenderer&) = delete;

    void Draw(CDC* pDC);
    void DrawChannel(CDC* pDC);
    void DrawChannelFrame(CDC* pDC);
    void DrawRangeLabels(CDC* pDC);
    void DrawMarkers(CDC* pDC);
    void DrawSelection(CDC* pDC, int index);
    // Both markers of one peg (in the rows that are on) with this fill.
    void DrawPegMarkers(CDC* pDC, int index, COLORREF fill);
    // A triangle whose tip points toward the channel: direction 0 left, 1 down, 2 right, 3 up.
    void DrawMarker(CDC* pDC, int x, int y, int size, COLORREF fill, int direction);
    // Writes "Peg" into small squares at both ends of each marker row.
    void DrawPegEnds(CDC* pDC);
    // The marker triangle drawn inverting what is under it.
    void DrawInvertedMarker(CDC* pDC, int x, int y, int size, int direction);
    void EraseBackground(CDC* pDC);

    BOOL IsVertical() const;
    int GetThickness() const;
    int GetLength() const;
    int PosToPixel(float pos) const;
    float PixelToPos(int pixel) const;
    int GetStackLevel(int index) const;
    void GetPegRect(int index, CRect& out, BOOL row1) const;
    int HitTest(int x, int y) const;
    CRect GetChannelRect() const;
    // The area the markers cover now, outlines included.
    void GetMarkerRegion(CRgn& rgn) const;

    void UpdateToolTips();
    void ShowTrackingTip(CPoint screenPos, const CString& text);
    void UpdateTrackingTip(const CString& text);
    void HideTrackingTip();
    HWND GetTrackingTip() const { return m_hTrackTip; }
    CToolTipCtrl& GetToolTip() { return m_ToolTip; }

    static CString GetFormatLine(const CString& format, int n);
    static void FormatToolTip(CString& text, const CPeg& peg);

    BOOL m_bRow0;
    BOOL m_bRow1;
    CPeg m_EmptyPeg;

private:
    // One tool of the static tooltip: its text, its area and its id.
    struct Tool {
        CString text;
        CRect rect;
        UINT_PTR id;
    };
    CRect Client() const;
    // The tools the slider's pegs, rows and format call for now.
    std::vector<Tool> WantedTools() const;

    HWND m_hTrackTip;
    TOOLINFOA m_TrackToolInfo;
    CString m_strTrackText;
    CMultiSliderCtrl* m_pOwner;
    CToolTipCtrl m_ToolTip;
    int m_nToolCount;
    std::vector<Tool> m_arrTools;  // as the last rebuild gave them to the tooltip
};
