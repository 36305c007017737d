/*
 * Keeps coloured pegs in position order between a start and an end colour, and works out the
 * colour at points along that range. Adding or changing a peg clamps its position, sorts the array
 * and finds the peg again by id, since sorting can change its index; the lookups depend on that
 * order. A blended lookup goes through Quantise to BlendAt, which picks the two neighbouring
 * colours and hands them to Interpolate with the current method. The colour table and palette use
 * that path, while the step table takes colours unblended.
 */
#include <skin/MultiSlider.h>

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------
// CPeg

IMPLEMENT_SERIAL(CPeg, CObject, 0)

int CPeg::s_nNextId = 0;

CPeg::CPeg() : m_Color(0), m_Position(0.0f), m_nId(s_nNextId++) {}

// A copy keeps the id, so a peg can still be recognised after sorting has copied it to another
// slot. Fresh ids come from default construction and from loading.
CPeg::CPeg(const CPeg& other)
    : CObject(), m_Color(other.m_Color), m_Position(other.m_Position), m_nId(other.m_nId) {}

CPeg& CPeg::operator=(const CPeg& other) {
    m_Color = other.m_Color;
    m_Position = other.m_Position;
    m_nId = other.m_nId;
    return *this;
}

// The id is not archived. The counter starts at 0 in each run, so a stored id could equal one
// already handed out; a loaded peg takes the next number instead.
void CPeg::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Color) << m_Position;
    } else {
        DWORD color = 0;
        float position = 0.0f;
        ar >> color >> position;
        m_Color = color;
        m_Position = position;
        m_nId = s_nNextId++;
    }
}

// ---------------------------------------------------------------------------
// Colour arithmetic

namespace {

struct Rgb {
    float r, g, b;
};

// A COLORREF holds red in its low byte, then green, then blue, so 0x0000FF gives r = 255 and the
// other two 0.
Rgb Channels(COLORREF c) {
    return {static_cast<float>(c & 0xFF), static_cast<float>((c >> 8) & 0xFF),
            static_cast<float>((c >> 16) & 0xFF)};
}

// A computed channel is truncated toward zero and kept to 8 bits.
DWORD Channel(float v) {
    return static_cast<DWORD>(static_cast<int>(v)) & 0xFF;
}

COLORREF Pack(float r, float g, float b) {
    return Channel(r) | (Channel(g) << 8) | (Channel(b) << 16);
}

struct Hsl {
    float h, s, l;
};

// Hue comes out as a fraction of the colour circle, a sector value divided by 6. Pure red has g ==
// mn and bb = 1, so its hue is (5 + 1) / 6 = 1 and not 0; HslBlend folds both hues below 1 before
// using them.
Hsl ToHsl(COLORREF c) {
    const Rgb x = Channels(c);
    const float r = x.r / 255.0f, g = x.g / 255.0f, b = x.b / 255.0f;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    Hsl out = {0.0f, 0.0f, (mx + mn) / 2.0f};
    // Black leaves here and greys leave at the test on d, with hue and saturation 0. Going on
    // would divide by a zero mx + mn or a zero d.
    if (out.l <= 0.0f) return out;
    const float d = mx - mn;
    if (d <= 0.0f) return out;
    out.s = out.l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    const float rr = (mx - r) / d, gg = (mx - g) / d, bb = (mx - b) / d;
    float h;
    if (r == mx)
        h = g == mn ? 5.0f + bb : 1.0f - gg;
    else if (g == mx)
        h = b == mn ? 1.0f + rr : 3.0f - bb;
    else
        h = r == mn ? 3.0f + gg : 5.0f - rr;
    out.h = h / 6.0f;
    return out;
}

// v is the largest channel and m the smallest; sector k decides which channel gets which, and the
// third lies between them. With h = 0.5, s = 1, l = 0.5: v = 1, m = 0, k = 3, f = 0, so falling =
// 1 and the result is (0, 255, 255). h must stay below 1: at exactly 1, k is 6 and black comes
// back.
COLORREF FromHsl(float h, float s, float l) {
    const float v = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    if (v <= 0.0f) return 0;
    const float m = 2.0f * l - v;
    const int k = static_cast<int>(h * 6.0f);
    const float f = h * 6.0f - static_cast<float>(k);
    const float t = (v - m) * f;
    const float rising = m + t, falling = v - t;
    switch (k) {
        case 0:
            return Pack(v * 255.0f, rising * 255.0f, m * 255.0f);
        case 1:
            return Pack(falling * 255.0f, v * 255.0f, m * 255.0f);
        case 2:
            return Pack(m * 255.0f, v * 255.0f, rising * 255.0f);
        case 3:
            return Pack(m * 255.0f, falling * 255.0f, v * 255.0f);
        case 4:
            return Pack(rising * 255.0f, m * 255.0f, v * 255.0f);
        case 5:
            return Pack(v * 255.0f, m * 255.0f, falling * 255.0f);
        default:
            return 0;
    }
}

// Each colour is weighted by the distance to the opposite end. At pos 0.25 between 0 and 1,
// channels 200 and 100 give 0.75 * 200 + 0.25 * 100 = 175. The caller must rule out lo == hi,
// which would make w zero.
COLORREF Linear(COLORREF c1, COLORREF c2, float pos, float lo, float hi) {
    const Rgb a = Channels(c1), b = Channels(c2);
    const float w = hi - lo;
    return Pack(((pos - lo) * b.r + (hi - pos) * a.r) / w, ((pos - lo) * b.g + (hi - pos) * a.g) / w,
                ((pos - lo) * b.b + (hi - pos) * a.b) / w);
}

COLORREF HslBlend(int method, COLORREF c1, COLORREF c2, float pos, float lo, float hi) {
    const Hsl a = ToHsl(c1), b = ToHsl(c2);
    const float h1 = a.h - std::floor(a.h), h2 = b.h - std::floor(b.h);
    auto blend = [&](float x1, float x2) { return ((pos - lo) * x2 + (hi - pos) * x1) / (hi - lo); };
    // Adding 1 to a lower target makes the hue climb through the wrap: from 0.9 to 0.1 it runs 0.9
    // to 1.1, and 1.05 then folds to 0.05. The falling version mirrors this by subtracting 1 from
    // a target that is not below the start.
    auto rising = [&] { return h2 >= h1 ? blend(h1, h2) : blend(h1, h2 + 1.0f); };
    auto falling = [&] { return h2 < h1 ? blend(h1, h2) : blend(h1, h2 - 1.0f); };
    float h;
    if (method == 5) {
        h = rising();
        if (h >= 1.0f) h -= 1.0f;
    } else if (method == 6) {
        // Equal hues stay put; otherwise the hue goes down, through 0 -> 1 when it must.
        h = h2 <= h1 ? blend(h1, h2) : falling();
        h -= std::floor(h);
    } else {
        // d is the upward distance from h1 to h2, folded below 1. From 0.9 to 0.1 it is about 0.2,
        // so method 7 climbs the short way and method 8 falls the long way. At exactly 0.5 both
        // climb; for equal hues method 7 stays put and method 8 goes down a full turn.
        const double d = static_cast<double>(h2 - h1) - std::floor(static_cast<double>(h2 - h1));
        const bool up = method == 7 ? d <= 0.5 : !(d < 0.5);
        h = up ? rising() : falling();
        h -= std::floor(h);
    }
    return FromHsl(h, blend(a.s, b.s), blend(a.l, b.l));
}

}  // namespace

// c1 belongs to position lo and c2 to hi. A method outside 0 to 9 gives black.
COLORREF CMultiSlider::Interpolate(int method, COLORREF c1, COLORREF c2, float pos, float lo, float hi) {
    switch (method) {
        case 0:
            // At the ends the given colour is returned untouched by float rounding. The lo == hi
            // test also keeps Linear from dividing by zero, for instance when the first peg sits
            // at 0 and the start range is empty.
            if (lo == hi || pos == lo) return c1;
            if (pos == hi) return c2;
            return Linear(c1, c2, pos, lo, hi);
        case 1:
            return c1;
        // The average ignores pos, so the whole range between two pegs has one flat colour;
        // channels 255 and 0 give 127.
        case 2: {
            const DWORD r = ((c1 & 0xFF) + (c2 & 0xFF)) >> 1;
            const DWORD g = (((c1 >> 8) & 0xFF) + ((c2 >> 8) & 0xFF)) >> 1;
            const DWORD b = (((c1 >> 16) & 0xFF) + ((c2 >> 16) & 0xFF)) >> 1;
            return r | (g << 8) | (b << 16);
        }
        case 3:
            return c2;
        case 4: {
            // A boundary pair at one position has no range to blend over.
            if (lo == hi) return c1;
            // The cosine turns the linear fraction into an ease-in, ease-out weight: a quarter of
            // the way gives about 0.15, halfway gives 0.5, and the ends give 0 and 1.
            const float f = (1.0f - std::cos(((pos - lo) / (hi - lo)) * 3.1415927f)) * 0.5f;
            const Rgb a = Channels(c1), b = Channels(c2);
            return Pack((1.0f - f) * a.r + f * b.r, (1.0f - f) * a.g + f * b.g, (1.0f - f) * a.b + f * b.b);
        }
        case 5:
        case 6:
        case 7:
        case 8:
            if (lo == hi) return c1;
            return HslBlend(method, c1, c2, pos, lo, hi);
        // The ramp runs backwards, with c2 at lo and c1 at hi, so colours jump at a peg instead of
        // meeting there.
        case 9:
            if (lo == hi) return c1;
            if (pos == lo) return c2;
            if (pos == hi) return c1;
            return Linear(c2, c1, pos, lo, hi);
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// CMultiSlider

IMPLEMENT_SERIAL(CMultiSlider, CObject, 0)

CMultiSlider::CMultiSlider() : m_bUseZeroColor(FALSE), m_nSteps(-1), m_nInterpolation(kDefaultMethod) {
    // The start peg keeps the CPeg defaults, black at 0, so a new slider blends black to white
    // over 0 to 100 with no pegs and no steps.
    m_EndPeg.m_Color = 0xFFFFFF;
    m_EndPeg.m_Position = 100.0f;
}

CMultiSlider::CMultiSlider(const CMultiSlider& other)
    : CObject(),
      m_bUseZeroColor(other.m_bUseZeroColor),
      m_nSteps(other.m_nSteps),
      m_nInterpolation(other.m_nInterpolation) {
    m_Pegs.Copy(other.m_Pegs);
    m_StartPeg.m_Color = other.m_StartPeg.m_Color;
    m_EndPeg.m_Color = other.m_EndPeg.m_Color;
    m_ZeroPeg.m_Color = other.m_ZeroPeg.m_Color;
}

CMultiSlider& CMultiSlider::operator=(const CMultiSlider& other) {
    // CArray::Copy must not be given its own array as the source, so self-assignment stops here.
    if (this == &other) return *this;
    m_Pegs.Copy(other.m_Pegs);
    m_StartPeg.m_Color = other.m_StartPeg.m_Color;
    m_EndPeg.m_Color = other.m_EndPeg.m_Color;
    m_ZeroPeg.m_Color = other.m_ZeroPeg.m_Color;
    m_bUseZeroColor = other.m_bUseZeroColor;
    m_nSteps = other.m_nSteps;
    m_nInterpolation = other.m_nInterpolation;
    return *this;
}

CMultiSlider::~CMultiSlider() {
    m_Pegs.RemoveAll();
}

float CMultiSlider::Clamp(float position) const {
    // Written so that a position that is not a number lands on the start too.
    if (!(position >= m_StartPeg.m_Position)) return m_StartPeg.m_Position;
    if (position > m_EndPeg.m_Position) return m_EndPeg.m_Position;
    return position;
}

// Returns the index after sorting, which need not be the last one: adding 30 to pegs at 10 and 50
// returns 1. The copy stored in the array carries the id of the local peg, which is what the final
// search relies on.
int CMultiSlider::AddPeg(COLORREF color, float position) {
    CPeg peg;
    peg.m_Color = color;
    peg.m_Position = Clamp(position);
    m_Pegs.Add(peg);
    Sort();
    return FindPegById(peg.m_nId);
}

void CMultiSlider::RemovePeg(int index) {
    if (index >= 0 && index < GetPegCount()) m_Pegs.RemoveAt(index);
}

// -3 is the start peg and -2 the end peg. Any other index outside the array, -1 included, yields
// the zero peg, so callers that need to tell "no peg" apart must check the index first.
CPeg CMultiSlider::GetPeg(int index) const {
    if (index >= 0 && index < GetPegCount()) return m_Pegs[index];
    if (index == -3) return m_StartPeg;
    if (index == -2) return m_EndPeg;
    return m_ZeroPeg;
}

// For the three fixed pegs only the colour is taken and the position is ignored. They return -1 as
// well, so -1 does not by itself mean that nothing was changed.
int CMultiSlider::SetPeg(int index, COLORREF color, float position) {
    position = Clamp(position);
    switch (index) {
        case -3:
            m_StartPeg.m_Color = color;
            return -1;
        case -2:
            m_EndPeg.m_Color = color;
            return -1;
        case -4:
            m_ZeroPeg.m_Color = color;
            return -1;
        default:
            break;
    }
    // A stale index (a selection left over from an earlier peg set) must not
    // write outside the pegs.
    if (index < 0 || index >= GetPegCount()) return -1;
    CPeg& peg = m_Pegs[index];
    peg.m_Color = color;
    peg.m_Position = position;
    // The id is saved before sorting because peg refers to an array slot, and after the sort that
    // slot may hold another peg.
    const int id = peg.m_nId;
    Sort();
    return FindPegById(id);
}

void CMultiSlider::SetInterpolationMethod(int method) {
    if (method >= 0 && method < kMethodCount) m_nInterpolation = method;
}

// Returns the peg at the lower end of the segment holding x, -3 before the first peg, and -1 past
// the last or with no pegs. Both ends count as inside, so at a shared peg the lower segment wins:
// with pegs at 10, 50 and 90, x = 50 gives 0.
int CMultiSlider::FindSegment(float x) const {
    const int n = GetPegCount();
    if (n == 0) return -1;
    if (x < m_Pegs[0].m_Position) return -3;
    for (int i = 0; i + 1 < n; ++i)
        if (m_Pegs[i].m_Position <= x && x <= m_Pegs[i + 1].m_Position) return i;
    return -1;
}

int CMultiSlider::FindPegById(int id) const {
    for (int i = 0; i < GetPegCount(); ++i)
        if (m_Pegs[i].m_nId == id) return i;
    return -1;
}

void CMultiSlider::Sort() {
    if (GetPegCount() > 1) SortRange(0, GetPegCount() - 1);
}

// Quicksort down to runs of 13, which insertion sort finishes; insertion sort
// keeps pegs of equal position in the order they were added.
void CMultiSlider::SortRange(int a, int b) {
    while (a < b) {
        if (b - a <= 12) {
            for (int i = a + 1; i <= b; ++i) {
                const CPeg peg = m_Pegs[i];
                int j = i - 1;
                // The strict comparison stops at a peg of equal position, which is what keeps such
                // pegs in order.
                while (j >= a && m_Pegs[j].m_Position > peg.m_Position) {
                    m_Pegs[j + 1] = m_Pegs[j];
                    --j;
                }
                m_Pegs[j + 1] = peg;
            }
            return;
        }
        const int mid = a + (b - a) / 2;
        // The pivot is held aside and the first peg fills its slot, so slot a is free until the
        // scans end.
        const CPeg pivot = m_Pegs[mid];
        m_Pegs[mid] = m_Pegs[a];
        int i = a + 1, j = b;
        for (;;) {
            while (i < j && pivot.m_Position >= m_Pegs[i].m_Position)
                ++i;
            while (j >= i && m_Pegs[j].m_Position >= pivot.m_Position)
                --j;
            if (i >= j) break;
            const CPeg t = m_Pegs[i];
            m_Pegs[i] = m_Pegs[j];
            m_Pegs[j] = t;
            ++i;
            --j;
        }
        // Here j is the last slot whose peg belongs left of the pivot, or a itself if there is
        // none. That peg moves to slot a and the pivot takes its final place at j.
        m_Pegs[a] = m_Pegs[j];
        m_Pegs[j] = pivot;
        // Recursing into the smaller side and looping on the larger keeps the recursion depth
        // logarithmic, even for badly split input.
        if (j - a < b - j) {
            SortRange(a, j - 1);
            a = j + 1;
        } else {
            SortRange(j + 1, b);
            b = j - 1;
        }
    }
}

float CMultiSlider::Quantise(float t) const {
    // A step count below 1 would divide by zero; it reads as continuous.
    if (m_nSteps == -1 || m_nSteps < 1) return t;
    const float steps = static_cast<float>(m_nSteps);
    // The result is the middle of the step that t falls in, so a whole step shares one colour.
    // With 4 steps, t = 0.3 gives trunc(1.2) / 4 + 0.125 = 0.375.
    return std::trunc(t * steps) / steps + 0.5f / steps;
}

// The outer ranges run from 0 to the first peg and from the last peg to 1, with the start and end
// colours at their far ends. A t exactly on the first peg belongs to the start range.
COLORREF CMultiSlider::BlendAt(float t) const {
    const int n = GetPegCount();
    if (n == 0) return Interpolate(m_nInterpolation, m_StartPeg.m_Color, m_EndPeg.m_Color, t, 0.0f, 1.0f);
    const CPeg& first = m_Pegs[0];
    const CPeg& last = m_Pegs[n - 1];
    if (t <= first.m_Position)
        return Interpolate(m_nInterpolation, m_StartPeg.m_Color, first.m_Color, t, 0.0f, first.m_Position);
    if (t > last.m_Position)
        return Interpolate(m_nInterpolation, last.m_Color, m_EndPeg.m_Color, t, last.m_Position, 1.0f);
    const int k = FindSegment(t);
    if (k < 0) return 0;
    return Interpolate(m_nInterpolation, m_Pegs[k].m_Color, m_Pegs[k + 1].m_Color, t, m_Pegs[k].m_Position,
                       m_Pegs[k + 1].m_Position);
}

// Entries are three bytes in the order blue, green, red, the reverse of a COLORREF.
static void StoreEntry(BYTE* entry, COLORREF c) {
    entry[0] = static_cast<BYTE>((c >> 16) & 0xFF);
    entry[1] = static_cast<BYTE>((c >> 8) & 0xFF);
    entry[2] = static_cast<BYTE>(c & 0xFF);
}

// table must have room for 3 * count bytes. Entry i samples i / count, so the last of 256 entries
// is taken at 255 / 256 and not at 1.
void CMultiSlider::GetColorTable(BYTE* table, int count) const {
    if (table == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i)
        StoreEntry(table + 3 * i, BlendAt(Quantise(static_cast<float>(i) / static_cast<float>(count))));
    // Written after the loop because it replaces the blended colour of entry 0.
    if (m_bUseZeroColor) StoreEntry(table, m_ZeroPeg.m_Color);
}

void CMultiSlider::CreatePalette(CPalette* palette) const {
    if (palette == nullptr) return;
    // The old palette has to go first, since a CPalette that still holds a handle cannot take a
    // new one.
    palette->DeleteObject();
    BYTE table[256 * 3];
    GetColorTable256(table);
    // LOGPALETTE already contains one entry, hence room for only 255 more.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        lp->palPalEntry[i].peRed = table[3 * i + 2];
        lp->palPalEntry[i].peGreen = table[3 * i + 1];
        lp->palPalEntry[i].peBlue = table[3 * i];
        lp->palPalEntry[i].peFlags = PC_RESERVED;
    }
    palette->CreatePalette(lp);
}

COLORREF CMultiSlider::GetColorAt(float x) const {
    if (x < 0.0f || x > 1.0f) return 0;
    // Tested before Quantise, which would move 0 to the middle of the first step.
    if (x == 0.0f && m_bUseZeroColor) return m_ZeroPeg.m_Color;
    return BlendAt(Quantise(x));
}

// Below the first peg an entry takes the start colour, between two pegs that of the lower one, and
// above the last peg the end colour. Without pegs the whole table has the start colour.
void CMultiSlider::GetStepColorTable(BYTE* table, int count) const {
    if (table == nullptr || count <= 0) return;
    const int n = GetPegCount();
    const float span = m_EndPeg.m_Position - m_StartPeg.m_Position;
    for (int i = 0; i < count; ++i) {
        COLORREF c = m_StartPeg.m_Color;
        if (n > 0) {
            // With a range of 0 to 100, count 4 and pegs at 25 and 60, p is 0, 25, 50 and 75,
            // giving start, start, first peg and end.
            const float p = static_cast<float>(i) * span / static_cast<float>(count);
            if (p <= m_Pegs[0].m_Position)
                c = m_StartPeg.m_Color;
            else if (p > m_Pegs[n - 1].m_Position)
                c = m_EndPeg.m_Color;
            else {
                const int k = FindSegment(p);
                c = k >= 0 ? m_Pegs[k].m_Color : m_StartPeg.m_Color;
            }
        }
        StoreEntry(table + 3 * i, c);
    }
    if (m_bUseZeroColor) StoreEntry(table, m_ZeroPeg.m_Color);
}

void CMultiSlider::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The reading branch must follow this exact order and these types, because the archive
        // carries no field names. Pegs are written in sorted order, which is why loading does not
        // sort.
        ar << static_cast<DWORD>(m_ZeroPeg.m_Color) << static_cast<DWORD>(m_StartPeg.m_Color)
           << static_cast<DWORD>(m_EndPeg.m_Color) << static_cast<int>(m_bUseZeroColor) << m_nSteps
           << m_nInterpolation << GetPegCount();
        for (int i = 0; i < GetPegCount(); ++i)
            m_Pegs[i].Serialize(ar);
        return;
    }
    // Everything is read before anything changes, so that a short or damaged
    // archive (which throws) leaves the model as it was.
    DWORD zero = 0, start = 0, end = 0;
    int useZero = 0, steps = 0, method = 0, count = 0;
    ar >> zero >> start >> end >> useZero >> steps >> method >> count;
    // Storing writes the array's own count, which is not negative, so a negative one means a
    // damaged archive.
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    CArray<CPeg, const CPeg&> pegs;
    for (int i = 0; i < count; ++i) {
        CPeg peg;
        peg.Serialize(ar);
        pegs.Add(peg);
    }
    m_ZeroPeg.m_Color = zero;
    m_StartPeg.m_Color = start;
    m_EndPeg.m_Color = end;
    m_bUseZeroColor = useZero;
    m_nSteps = steps;
    // A method this model does not have falls back to the default blend.
    m_nInterpolation = method >= 0 && method < kMethodCount ? method : kDefaultMethod;
    m_Pegs.Copy(pegs);
}
