#include <afxwin.h>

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

// The text as lines, each run wider than the width broken, and the breaks
// between them: the text's own as written, the new ones "\r\n".
struct BoxLines {
    std::vector<CString> lines;
    std::vector<CString> breaks;  // breaks[i] follows lines[i]

    void Break(const CString& written) {
        breaks.push_back(written);
        lines.emplace_back();
    }
    // The first `kept` lines as lines, the rest joined by blanks.
    CString Join(size_t kept) const {
        CString text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += i < kept ? breaks[i - 1] : CString(" ");
            text += lines[i];
        }
        return text;
    }
};

BoxLines BreakRuns(const BoxFont& font, LPCSTR text, int width) {
    BoxLines box;
    box.lines.emplace_back();
    const char* p = text;
    while (*p) {
        if (*p == '\r' || *p == '\n') {
            const int length = p[0] == '\r' && p[1] == '\n' ? 2 : 1;
            box.Break(CString(p, length));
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
        while (length > 0 && font.Width(p, length) > width) {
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
            box.Break("\r\n");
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
    // A line of a box: some sixty characters, well inside the screen beside
    // the box's icon, margins and frame.
    const int screenWidth = work.right - work.left;
    const int lineWidth = screenWidth * 3 / 8 > 120 ? screenWidth * 3 / 8 : 120;
    const BoxLines lines = BreakRuns(font, text, lineWidth);
    // The caption, the frame, the margins and the button, measured generously.
    const int chrome = ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFIXEDFRAME) + 100;
    const int room = work.bottom - work.top - chrome;
    // The system's box may wrap its words in a narrower line than ours:
    // the height is judged at the narrower one.
    const int wrapWidth = lineWidth * 2 / 3;
    size_t kept = lines.lines.size();
    CString fitted = lines.Join(kept);
    while (kept > 1 && font.Height(fitted, wrapWidth) > room)
        fitted = lines.Join(--kept);
    return fitted;
}
