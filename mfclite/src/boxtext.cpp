#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "mfclite/boxtext.h"

namespace {

// The box's text measured in the font the system's boxes use.
class BoxFont {
public:
    BoxFont() {
        dc = ::GetDC(nullptr);
        NONCLIENTMETRICSA metrics = {};
        metrics.cbSize = sizeof(metrics);
        if (dc && ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
            font = ::CreateFontIndirectA(&metrics.lfMessageFont);
        if (dc && font) old = ::SelectObject(dc, font);
    }
    ~BoxFont() {
        if (old) ::SelectObject(dc, old);
        if (font) ::DeleteObject(font);
        if (dc) ::ReleaseDC(nullptr, dc);
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    bool Usable() const { return dc != nullptr; }
    int AverageWidth() const {
        TEXTMETRICA metrics = {};
        return ::GetTextMetricsA(dc, &metrics) && metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 6;
    }
    // How many of the n characters fit in the width (at least one).
    int Fit(const char* text, int n, int width) const {
        int fit = 0;
        SIZE size = {};
        if (!::GetTextExtentExPointA(dc, text, n, width, &fit, nullptr, &size)) return n;
        return fit > 0 ? fit : 1;
    }
    int Width(const char* text, int n) const {
        SIZE size = {};
        return ::GetTextExtentPoint32A(dc, text, n, &size) ? size.cx : 0;
    }
    int Width(const CString& text) const { return Width(text, text.GetLength()); }
    // The height of the text wrapped at its words to the width.
    int Height(const CString& text, int width) const {
        RECT rect = {0, 0, width, 0};
        ::DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
        return rect.bottom - rect.top;
    }

private:
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Where a reader expects a long name to go on: after a path's or a word's separator.
bool IsSeparator(char ch) {
    return ch == '\\' || ch == '/' || ch == '.' || ch == ',' || ch == ';' || ch == ':' || ch == '-' ||
           ch == '_' || ch == ')' || ch == ']';
}

// The last character boundary at or before `at` in the run (a double-byte
// character is never cut).
int Boundary(const char* run, int at) {
    int last = 0;
    for (const char* p = run; p - run <= at && *p;) {
        last = static_cast<int>(p - run);
        const char* next = ::CharNextA(p);
        if (next == p) break;
        p = next;
    }
    return last;
}

// The text as lines: the text's own, and the pieces of each run too wide for
// a box, each followed by its break (the text's own as written, "\r\n" after
// a piece).
struct BoxLines {
    std::vector<CString> lines;
    std::vector<CString> breaks;  // breaks[i] follows lines[i]
    std::vector<bool> pieces;     // lines[i] ends in the middle of a run

    BoxLines() : lines(1), pieces(1, false) {}
    void Break(const CString& written, bool piece) {
        breaks.push_back(written);
        pieces.back() = piece;
        lines.emplace_back();
        pieces.push_back(false);
    }

    // The first `kept` lines as written; the words of the others flowed into
    // lines as wide as the widest kept one or `least`, at most `width`, so
    // that they neither widen the box nor make it taller than need be. The
    // pieces of a run stay pieces, never joined by a blank.
    CString Join(size_t kept, const BoxFont& font, int least, int width) const {
        CString text;
        for (size_t i = 0; i < lines.size() && i < kept; ++i) {
            if (i > 0) text += breaks[i - 1];
            text += lines[i];
            least = std::max(least, font.Width(lines[i]));
        }
        width = std::min(width, least);
        bool started = kept > 0;
        CString line;
        auto flush = [&] {
            if (line.IsEmpty()) return;
            if (started) text += "\r\n";
            text += line;
            started = true;
            line.Empty();
        };
        for (size_t i = kept; i < lines.size(); ++i) {
            const CString& rest = lines[i];
            for (int at = 0; at < rest.GetLength();) {
                if (IsBlank(rest[at])) {
                    ++at;
                    continue;
                }
                int end = at;
                while (end < rest.GetLength() && !IsBlank(rest[end]))
                    ++end;
                const CString word = rest.Mid(at, end - at);
                if (!line.IsEmpty() && font.Width(line + " " + word) > width) flush();
                line = line.IsEmpty() ? word : line + " " + word;
                at = end;
            }
            if (pieces[i]) flush();
        }
        flush();
        return text;
    }
};

// Each run wider than `widest` broken into pieces of `width`.
BoxLines BreakRuns(const BoxFont& font, LPCSTR text, int widest, int width) {
    BoxLines box;
    const char* p = text;
    while (*p) {
        if (*p == '\r' || *p == '\n') {
            const int length = p[0] == '\r' && p[1] == '\n' ? 2 : 1;
            box.Break(CString(p, length), false);
            p += length;
            continue;
        }
        if (IsBlank(*p)) {
            box.lines.back() += *p++;
            continue;
        }
        const char* end = p;
        while (*end && !IsBlank(*end))
            ++end;
        int length = static_cast<int>(end - p);
        const bool tooWide = font.Width(p, length) > widest;
        while (tooWide && length > 0 && font.Width(p, length) > width) {
            const int fit = font.Fit(p, length, width);
            int cut = Boundary(p, fit);
            // After a separator in the last third of the line, when there is one.
            for (int j = cut; j > fit * 2 / 3; --j)
                if (IsSeparator(p[j - 1])) {
                    cut = Boundary(p, j);
                    break;
                }
            if (cut <= 0) cut = fit;
            box.lines.back() += CString(p, cut);
            box.Break("\r\n", true);
            p += cut;
            length -= cut;
        }
        box.lines.back() += CString(p, length);
        p = end;
    }
    return box;
}

}  // namespace

CString AfxFitBoxText(LPCSTR text) {
    if (!text || !*text) return CString(text ? text : "");
    BoxFont font;
    if (!font.Usable()) return CString(text);
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A run is broken only where the box could not show it beside its icon,
    // margins and frame; then into lines no wider than the box wraps its
    // words in (some forty characters), so that the box keeps its usual shape.
    const int screenWidth = work.right - work.left;
    const int widest = screenWidth * 3 / 4;
    const int lineWidth = std::max(std::min(screenWidth * 3 / 8, 36 * font.AverageWidth()), 120);
    const BoxLines lines = BreakRuns(font, text, widest, lineWidth);
    // The caption, the frame, the margins and the button, measured generously.
    const int chrome = ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFIXEDFRAME) + 100;
    const int room = work.bottom - work.top - chrome;
    // Past the lines that fit, the others are flowed: into lines as narrow as
    // the kept ones first (some twenty characters for short ones), wider
    // when that is still too tall.
    CString fitted;
    for (int least : {20 * font.AverageWidth(), lineWidth}) {
        for (size_t kept = lines.lines.size() + 1; kept-- > 0;) {
            fitted = lines.Join(kept, font, least, lineWidth);
            if (font.Height(fitted, lineWidth) <= room) return fitted;
        }
    }
    return fitted;
}
