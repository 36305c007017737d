// Painting services of the draw styles.
#include "menu/paint.h"

#include "menu/options.h"
#include "menuimpl.h"

#include <vector>

namespace {

// Menu backgrounds, gradients, mnemonic text, check marks and caption glyphs are drawn here with
// plain GDI calls. Background brushes are built once per need and kept in a cache that owns them
// until exit; the gradient one is painted by the same FillGradient that callers can use directly.
// The glyph functions choose a character and a colour and pass them down to one routine that draws
// in the Marlett font. An off-screen buffer class collects an item's drawing and copies it to the
// target when it is destroyed. The drawing functions generally put back the DC settings they
// change.
class CNewMenuStyleBrush : public CBrush {
public:
    int m_nKind = 0;
    COLORREF m_crFirst = 0;
    COLORREF m_crSecond = 0;
};

// The list owns the brushes, while last is only a shortcut to one of them and is never deleted
// through.
struct BrushCache {
    CObList* list = nullptr;
    CNewMenuStyleBrush* last = nullptr;
    ~BrushCache() {
        if (list) {
            while (!list->IsEmpty())
                delete static_cast<CNewMenuStyleBrush*>(list->RemoveHead());
            delete list;
        }
    }
};

BrushCache& Brushes() {
    static BrushCache cache;
    return cache;
}

// The caller takes ownership. Kind 8 becomes a pattern brush holding a gradient, except on the two
// systems tested below, where it is solid in the first colour like the other kinds.
CNewMenuStyleBrush* MakeStyleBrush(int kind, COLORREF first, COLORREF second) {
    auto* brush = new CNewMenuStyleBrush;
    brush->m_nKind = kind;
    brush->m_crFirst = first;
    brush->m_crSecond = second;
    int os = GetOsVersionCode();
    if (kind == 8 && os != QV_OS_WIN95 && os != QV_OS_NT4) {
        // Rounded to a multiple of 8 yet wider than the screen's client width, so the pattern does
        // not repeat across it: 1366 gives 1376 and 1024 gives 1040.
        int width = ((::GetSystemMetrics(SM_CXFULLSCREEN) + 16) / 8) * 8;
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap,
        // and the gradient would lose its colours.
        bitmap.CreateCompatibleBitmap(&screen, width, 20);
        CBitmap* old = dc.SelectObject(&bitmap);
        // The gradient spans at most 700 pixels and the rest takes the second colour. At width
        // 1040 that leaves 340 plain pixels.
        RECT gradient = {0, 0, width < 700 ? width : 700, 20};
        FillGradient(&dc, &gradient, first, second, TRUE, TRUE);
        if (width > 700)
            dc.FillSolidRect(700, 0, width - 700, 20, second);
        // The bitmap must leave the DC before it is used for the brush and destroyed. The screen
        // DC is then detached, because it came from GetDC and has to be released, not deleted.
        dc.SelectObject(old);
        ::ReleaseDC(nullptr, screen.Detach());
        brush->CreatePatternBrush(&bitmap);
    } else {
        brush->CreateSolidBrush(first);
    }
    return brush;
}

}  // namespace

// Returns a brush owned by the cache, which the caller must not delete, or null for styles other
// than 2, 3, 8 and 9. Brushes stay in the cache until exit, so earlier results remain valid after
// a colour change.
CBrush* GetMenuStyleBrush() {
    int kind;
    COLORREF first, second;
    switch (GetMenuStyle()) {
    case 2:
    case 3:
        kind = 2;
        first = second = ::GetSysColor(COLOR_BTNFACE);
        break;
    case 8:
    case 9:
        GetMenuThemeColors(&first, &second, TRUE);
        // The condition covers both tests: few colours or high contrast gives the solid kind 2,
        // otherwise the gradient kind 8.
        kind = GetScreenColorCount() < 256 || GetMenuPlatform().highContrast ? 2 : 8;
        break;
    default:
        return nullptr;
    }
    BrushCache& cache = Brushes();
    // Repeated requests are usually for the same brush, and this answers them without walking the
    // list.
    if (cache.last && cache.last->m_nKind == kind && cache.last->m_crFirst == first)
        return cache.last;
    if (!cache.list)
        cache.list = new CObList(10);
    for (POSITION pos = cache.list->GetHeadPosition(); pos;) {
        auto* brush = static_cast<CNewMenuStyleBrush*>(cache.list->GetNext(pos));
        if (brush->m_nKind == kind && brush->m_crFirst == first)
            return cache.last = brush;
    }
    CNewMenuStyleBrush* brush = MakeStyleBrush(kind, first, second);
    cache.list->AddHead(brush);
    return cache.last = brush;
}

void FillBrushFrom(HDC hDC, const RECT& rect, HBRUSH hBrush, POINT origin) {
    // A brush already realised in another DC keeps its old origin on the 95 line.
    ::UnrealizeObject(hBrush);
    // The pattern is aligned to the given origin for this fill, so areas painted separately can
    // join without a seam; the DC's earlier origin is then restored.
    POINT old;
    ::SetBrushOrgEx(hDC, origin.x, origin.y, &old);
    ::FillRect(hDC, &rect, hBrush);
    ::SetBrushOrgEx(hDC, old.x, old.y, nullptr);
}

void FillGradient(CDC* pDC, const RECT* pRect, COLORREF crFrom, COLORREF crTo, BOOL bHorizontal,
                  BOOL bNearestOnPalette) {
    if (!pDC || !pRect)
        return;
    HDC dc = pDC->GetSafeHdc();
    // True for devices deeper than 8 bits, or when the caller does not ask for palette matching.
    // Only then may GradientFill be used.
    bool direct = ::GetDeviceCaps(dc, NUMCOLORS) == -1 || !bNearestOnPalette;
    QvGradientFillFn gradientFill = GetMenuPlatform().gradientFill;
    if (direct && gradientFill) {
        TRIVERTEX v[2] = {};
        v[0].x = pRect->left;
        v[0].y = pRect->top;
        // GradientFill wants 16-bit channels, so the 8-bit value moves to the high byte: 0x80
        // becomes 0x8000.
        v[0].Red = static_cast<COLOR16>(GetRValue(crFrom) << 8);
        v[0].Green = static_cast<COLOR16>(GetGValue(crFrom) << 8);
        v[0].Blue = static_cast<COLOR16>(GetBValue(crFrom) << 8);
        v[1].x = pRect->right;
        v[1].y = pRect->bottom;
        v[1].Red = static_cast<COLOR16>(GetRValue(crTo) << 8);
        v[1].Green = static_cast<COLOR16>(GetGValue(crTo) << 8);
        v[1].Blue = static_cast<COLOR16>(GetBValue(crTo) << 8);
        // The indices name the upper left and lower right vertices in v.
        GRADIENT_RECT r = {0, 1};
        gradientFill(dc, v, 2, &r, 1, bHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    auto fill = [&](const RECT& rc, COLORREF c) {
        if (direct) {
            HBRUSH brush = ::CreateSolidBrush(c);
            ::FillRect(dc, &rc, brush);
            ::DeleteObject(brush);
        } else {
            // On a palette device a solid brush may be dithered; taking the nearest real colour
            // first keeps the strip even.
            pDC->FillSolidRect(&rc, ::GetNearestColor(dc, c));
        }
    };
    // The end colour goes under everything, so a last odd pixel that no strip reaches is already
    // right. A rectangle one pixel across gets only this fill.
    fill(*pRect, crTo);
    // Two less than the extent, so that the last strip can reach the end colour. Width 10 gives n
    // = 8 and strips at 0, 2, 4, 6 and 8; width 11 gives n = 9, and its last pixel keeps the base
    // fill.
    int n = bHorizontal ? pRect->right - pRect->left - 2 : pRect->bottom - pRect->top - 2;
    for (int i = 0; i <= n; i += 2) {
        COLORREF c = crFrom;
        // A rectangle two pixels across is one strip of the first colour.
        if (n > 0) {
            // MulDiv rounds and works in either direction: from 0 to 255 with i = 2 and n = 8 it
            // gives 64.
            auto ch = [&](int a, int b) { return a + ::MulDiv(b - a, i, n); };
            c = RGB(ch(GetRValue(crFrom), GetRValue(crTo)), ch(GetGValue(crFrom), GetGValue(crTo)),
                    ch(GetBValue(crFrom), GetBValue(crTo)));
        }
        RECT strip = *pRect;
        if (bHorizontal) {
            strip.left = pRect->left + i;
            strip.right = strip.left + 2;
        } else {
            strip.top = pRect->top + i;
            strip.bottom = strip.top + 2;
        }
        fill(strip, c);
    }
}

void DrawMnemonicText(HDC hDC, const char* lpszText, int nLength, RECT* pRect, UINT nFormat) {
    // A negative length means a zero-terminated string, which is measured here.
    if (nLength < 0)
        nLength = lpszText ? lstrlenA(lpszText) : 0;
    LOGFONT lf = {};
    HFONT current = static_cast<HFONT>(::GetCurrentObject(hDC, OBJ_FONT));
    int orientation = 0;
    if (current && ::GetObjectA(current, sizeof(lf), &lf))
        orientation = lf.lfOrientation;
    // The extra byte keeps the buffer non-empty, so data() can be used even for an empty text.
    std::vector<char> text(static_cast<size_t>(nLength) + 1, 0);
    if (lpszText && nLength)
        memcpy(text.data(), lpszText, static_cast<size_t>(nLength));

    UINT oldAlign = ::GetTextAlign(hDC);
    TEXTMETRICA tm = {};
    HFONT substitute = nullptr, oldFont = nullptr;
    if (::GetTextMetricsA(hDC, &tm)) {
        // Only outline fonts turn: a raster font at an angle takes Arial.
        if (!(tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) && (lf.lfEscapement || lf.lfOrientation)) {
            LOGFONT arial = lf;
            lstrcpyA(arial.lfFaceName, "Arial");
            // Restricts the font mapper to TrueType fonts. The metrics are then read again,
            // because the placement and underline below depend on the font really selected.
            arial.lfOutPrecision = OUT_TT_ONLY_PRECIS;
            substitute = ::CreateFontIndirectA(&arial);
            oldFont = static_cast<HFONT>(::SelectObject(hDC, substitute));
            if (!::GetTextMetricsA(hDC, &tm))
                tm = TEXTMETRICA();
        }
    } else {
        tm = TEXTMETRICA();
    }
    ::SetTextAlign(hDC, TA_UPDATECP);
    int x = pRect ? pRect->left : 0, y = pRect ? pRect->top : 0;
    int angle = orientation;
    // Only with DT_VCENTER is the text centred and the angle normalised; otherwise it starts at
    // the upper left corner and the font's own orientation is used.
    if ((nFormat & DT_VCENTER) && pRect) {
        // The remainder keeps its sign in C++, so each quarter turn has two forms: -2700 and 900
        // are the same direction, in tenths of a degree.
        int a = orientation % 3600;
        if (a == 900 || a == -2700) {
            angle = 900;
            // Text running upwards starts near the bottom, and its height now lies along x: for a
            // rectangle from 0 to 20 and a height of 16, x is 2.
            x = (pRect->left + pRect->right - tm.tmHeight) / 2;
            y = pRect->bottom - 4;
        } else if (a == 1800 || a == -1800) {
            angle = 1800;
            x = pRect->right - 4;
            y = (pRect->top + tm.tmHeight + pRect->bottom) / 2;
        } else if (a == 2700 || a == -900) {
            angle = 2700;
            x = (pRect->left + pRect->right + tm.tmHeight) / 2;
            y = pRect->top + 4;
        } else {
            // Other angles are placed as level text, and the mnemonic bar is drawn level too.
            angle = 0;
            x = pRect->left + 4;
            y = (pRect->top + pRect->bottom - tm.tmHeight) / 2;
        }
    }
    POINT oldPos;
    ::MoveToEx(hDC, x, y, &oldPos);

    const char* p = text.data();
    const char* end = p + nLength;
    // With TA_UPDATECP the output starts at the current position and moves it past the text, so
    // successive pieces join up without being measured.
    auto draw = [&](const char* s, int n) {
        POINT cur;
        ::GetCurrentPositionEx(hDC, &cur);
        ::ExtTextOutA(hDC, cur.x, cur.y, ETO_CLIPPED, pRect, s, static_cast<UINT>(n), nullptr);
    };
    // Cuts the text at each ampersand. "A && B&x" is drawn as "A &", then " B", then "x" with a
    // bar under it.
    while (p < end) {
        const char* amp = static_cast<const char*>(memchr(p, '&', static_cast<size_t>(end - p)));
        if (!amp) {
            draw(p, static_cast<int>(end - p));
            break;
        }
        if (amp + 1 < end && amp[1] == '&') {
            // The piece includes the first ampersand, and the next search starts after the second,
            // so a pair shows as one character.
            draw(p, static_cast<int>(amp + 1 - p));
            p = amp + 2;
            continue;
        }
        if (amp > p)
            draw(p, static_cast<int>(amp - p));
        p = amp + 1;
        // A lone "&" at the end underlines nothing.
        if (p >= end)
            break;
        // The marker is dropped without a bar; the letter after it is drawn by the next round.
        if (nFormat & DT_HIDEPREFIX)
            continue;
        SIZE ch = {};
        ::GetTextExtentPoint32A(hDC, p, 1, &ch);
        // Half the overhang, the extra width of synthesised bold or italic, is taken off so the
        // bar fits the letter.
        int w = ch.cx - tm.tmOverhang / 2;
        POINT cur;
        ::GetCurrentPositionEx(hDC, &cur);
        int cx = cur.x, cy = cur.y, a = tm.tmAscent;
        RECT bar;
        bool known = true;
        switch (angle) {
        // The bar is one pixel thick, one pixel beyond the baseline, and turned with the text. At
        // cx 4, cy 2, ascent 13 and w 7 it is (4, 16, 11, 17).
        case 0: SetRect(&bar, cx, cy + a + 1, cx + w, cy + a + 2); break;
        case 900: SetRect(&bar, cx + a + 1, cy - w, cx + a + 2, cy); break;
        case 1800: SetRect(&bar, cx - w, cy - a - 2, cx, cy - a - 1); break;
        case 2700: SetRect(&bar, cx - a - 2, cy, cx - a - 1, cy + w); break;
        default: known = false; break;
        }
        if (known) {
            // ETO_OPAQUE fills with the background colour, so the text colour is lent to it for
            // this call. The position then returns to the letter, which is still to be drawn.
            COLORREF oldBk = ::SetBkColor(hDC, ::GetTextColor(hDC));
            ::ExtTextOutA(hDC, bar.left, bar.top, ETO_OPAQUE, &bar, "", 0, nullptr);
            ::SetBkColor(hDC, oldBk);
            ::MoveToEx(hDC, cx, cy, nullptr);
        }
    }
    ::MoveToEx(hDC, oldPos.x, oldPos.y, nullptr);
    ::SetTextAlign(hDC, oldAlign);
    // The font must be out of the DC before it can be deleted.
    if (substitute) {
        ::SelectObject(hDC, oldFont);
        ::DeleteObject(substitute);
    }
}

// Draws nothing if the bitmap's size cannot be read. A bitmap larger than the rectangle gets a
// negative offset and overlaps evenly.
static void DrawCentredMono(CDC* pDC, const RECT& rect, HBITMAP hBitmap, UINT flags) {
    BITMAP bm;
    if (!::GetObjectA(hBitmap, sizeof(bm), &bm))
        return;
    int x = rect.left + (rect.right - rect.left - bm.bmWidth) / 2;
    int y = rect.top + (rect.bottom - rect.top - bm.bmHeight) / 2;
    ::DrawStateA(pDC->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, x, y, bm.bmWidth,
                 bm.bmHeight, flags);
}

BOOL DrawCheckMark(CDC* pDC, RECT rect, HBITMAP hbmChecked, HBITMAP hbmUnchecked, UINT nState) {
    bool checked = (nState & ODS_CHECKED) != 0;
    // Nothing to show: FALSE is returned before the frame is drawn.
    if (!checked && !hbmUnchecked)
        return FALSE;
    ::InflateRect(&rect, -1, -1);
    if (HasEdgeSupport())
        ::DrawEdge(pDC->GetSafeHdc(), &rect, BDR_SUNKENOUTER, BF_RECT);
    ::InflateRect(&rect, 2, 2);
    if (checked) {
        if (hbmChecked && hbmUnchecked) {
            DrawCentredMono(pDC, rect, hbmChecked, DST_BITMAP | DSS_MONO);
            return TRUE;
        }
        // Reached when a checked item lacks at least one bitmap. A checked bitmap alone selects
        // the bullet; without one the check glyph is used, whether or not there is an unchecked
        // bitmap.
        char glyph = kGlyphBullet;
        if (!hbmChecked) {
            ::OffsetRect(&rect, 1, 2);
            glyph = kGlyphCheck;
        }
        DrawMarlettGlyph(pDC, &rect, glyph, nState);
        return TRUE;
    }
    DrawCentredMono(pDC, rect, hbmUnchecked,
                    (nState & ODS_DISABLED) ? DST_BITMAP | DSS_DISABLED | DSS_MONO : DST_BITMAP | DSS_MONO);
    return TRUE;
}

char SysCommandGlyph(UINT nID) {
    // The system uses the low four bits of these commands itself, so 0xF063 must still match
    // SC_CLOSE, 0xF060.
    switch (nID & 0xFFF0) {
    case SC_CLOSE: return kGlyphClose;
    case SC_MINIMIZE: return kGlyphMinimize;
    case SC_MAXIMIZE: return kGlyphMaximize;
    case SC_RESTORE: return kGlyphRestore;
    default: return 0;
    }
}

void DrawSysCommandGlyph(CDC* pDC, const RECT* pRect, UINT nID, UINT nState) {
    char glyph = SysCommandGlyph(nID);
    if (!glyph)
        return;
    int color = COLOR_MENUTEXT;
    // Grey is tested first, so a disabled item stays grey even when selected.
    if (nState & (ODS_GRAYED | ODS_INACTIVE))
        color = COLOR_GRAYTEXT;
    else if (nState & ODS_SELECTED)
        color = COLOR_HIGHLIGHTTEXT;
    COLORREF old = pDC->SetTextColor(::GetSysColor(color));
    DrawMarlettChar(pDC, pRect, glyph, (nState & ODS_DEFAULT) != 0);
    pDC->SetTextColor(old);
}

// Unlike DrawSysCommandGlyph, the selected state does not change the colour here.
void DrawMarlettGlyph(CDC* pDC, const RECT* pRect, char ch, UINT nState) {
    COLORREF old = pDC->SetTextColor(
        ::GetSysColor(nState & (ODS_GRAYED | ODS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    DrawMarlettChar(pDC, pRect, ch, (nState & ODS_DEFAULT) != 0);
    pDC->SetTextColor(old);
}

void DrawMarlettChar(CDC* pDC, const RECT* pRect, char ch, BOOL bBold) {
    RECT rect = *pRect;
    ::InflateRect(&rect, 2, 2);
    LOGFONT lf = {};
    // A negative height asks for character height without leading. A rectangle 16 high has grown
    // to 20 by now, which gives -20.
    lf.lfHeight = -(rect.bottom - rect.top);
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "Marlett");
    HFONT font = ::CreateFontIndirectA(&lf);
    HDC dc = pDC->GetSafeHdc();
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, &ch, 1, &rect, DT_CENTER | DT_SINGLELINE);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
}

// ---------------------------------------------------------------------------
// Item buffer

CNewMemDC::CNewMemDC(const RECT* pRect, HDC hTarget) : m_rect(*pRect), m_hTarget(hTarget) {
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    HDC mem = ::CreateCompatibleDC(hTarget);
    // An empty rectangle or a failed allocation leaves m_hBitmap null, and the destructor uses
    // that as the sign that no buffer exists.
    m_hBitmap = mem && w > 0 && h > 0 ? ::CreateCompatibleBitmap(hTarget, w, h) : nullptr;
    if (!m_hBitmap) {
        // Without a buffer the drawing goes straight to the target.
        if (mem)
            ::DeleteDC(mem);
        m_hDC = hTarget;  // not ours: never deleted
        m_bCancel = TRUE;
        return;
    }
    Attach(mem);
    // Kept for the destructor, since the buffer can only be deleted once it is deselected. The
    // window origin set next lets callers draw in the target's own coordinates.
    m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(mem, m_hBitmap));
    ::SetWindowOrgEx(mem, m_rect.left, m_rect.top, nullptr);
}

CNewMemDC::~CNewMemDC() {
    if (!m_hBitmap) {
        // The handle belongs to the target, so it is cleared before the CDC destructor can delete
        // it.
        m_hDC = nullptr;
        return;
    }
    // Setting m_bCancel discards the buffered drawing. Source and target coordinates match because
    // of the window origin set in the constructor.
    if (!m_bCancel)
        ::BitBlt(m_hTarget, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
                 m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    ::DeleteObject(m_hBitmap);
}
