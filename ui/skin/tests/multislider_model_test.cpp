// The zone slider's model: pegs kept sorted, the index convention, the ten
// blends and their tables, and the archive format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <skin/MultiSlider.h>
#include "skin_fixture.h"

namespace {

using skintest::Hex;

// Lists the positions in index order, which lets one comparison check sorting and count together.
std::vector<float> Positions(const CMultiSlider& m) {
    std::vector<float> out;
    for (int i = 0; i < m.GetPegCount(); ++i)
        out.push_back(m.GetPeg(i).m_Position);
    return out;
}

// A table entry is three bytes in the order blue, green, red, so entry i starts at 3 * i and red
// is its last byte.
COLORREF TableColour(const std::vector<BYTE>& table, int i) {
    return RGB(table[3 * i + 2], table[3 * i + 1], table[3 * i]);
}

TEST(MultiSliderModel, DefaultsAndIndexConvention) {
    CMultiSlider m;
    EXPECT_EQ(0, m.GetPegCount());
    EXPECT_FLOAT_EQ(0.0f, m.GetMinPosition());
    EXPECT_FLOAT_EQ(100.0f, m.GetMaxPosition());
    EXPECT_EQ(0x000000u, m.GetStartColor());
    EXPECT_EQ(0xFFFFFFu, m.GetEndColor());
    EXPECT_EQ(4, m.GetInterpolationMethod());
    EXPECT_EQ(-1, m.GetSteps());

    // Clamped into the range; an equal position lands after the existing peg.
    EXPECT_EQ(0, m.AddPeg(RGB(1, 0, 0), -5.0f));
    EXPECT_EQ(1, m.AddPeg(RGB(2, 0, 0), 500.0f));
    // The new peg goes before the one clamped to 100, so that one moves up to index 2. The answer
    // is the index after sorting.
    EXPECT_EQ(1, m.AddPeg(RGB(3, 0, 0), 40.0f));
    EXPECT_EQ(2, m.AddPeg(RGB(4, 0, 0), 40.0f));
    EXPECT_EQ((std::vector<float>{0.0f, 40.0f, 40.0f, 100.0f}), Positions(m));
    EXPECT_EQ(RGB(3, 0, 0), m.GetPeg(1).m_Color);
    EXPECT_EQ(RGB(4, 0, 0), m.GetPeg(2).m_Color);

    // An end takes only the colour.
    EXPECT_EQ(-1, m.SetPeg(-3, RGB(9, 9, 9), 50.0f));
    EXPECT_EQ(RGB(9, 9, 9), m.GetStartColor());
    EXPECT_FLOAT_EQ(0.0f, m.GetMinPosition());

    // Any index outside the pegs and the ends reads as the zero peg and writes nothing.
    m.SetPeg(-4, RGB(7, 7, 7), 0.0f);
    // Index -4 names the zero peg itself, -3 the start and -2 the end, so the loop takes -1, -5
    // and indexes from the count upwards.
    const int n = m.GetPegCount();
    for (int index : {-1, -5, n, n + 5}) {
        const CPeg p = m.GetPeg(index);
        EXPECT_EQ(RGB(7, 7, 7), p.m_Color) << "index " << index;
        EXPECT_FLOAT_EQ(0.0f, p.m_Position) << "index " << index;
    }
    const std::vector<float> before = Positions(m);
    EXPECT_EQ(-1, m.SetPeg(n, RGB(5, 5, 5), 10.0f));
    EXPECT_EQ(-1, m.SetPeg(n + 5, RGB(5, 5, 5), 10.0f));
    EXPECT_EQ(before, Positions(m));

    // Moving a peg re-sorts and answers its new index.
    EXPECT_EQ(2, m.SetPeg(0, RGB(1, 0, 0), 99.0f));
    // The positions were 0, 40, 40, 100. With the first set to 99 they sort to 40, 40, 99, 100,
    // which puts the moved peg at index 2.
    EXPECT_EQ(RGB(1, 0, 0), m.GetPeg(2).m_Color);
}

TEST(MultiSliderModel, FindSegment) {
    CMultiSlider m;
    m.AddPeg(0, 20.0f);
    m.AddPeg(0, 40.0f);
    m.AddPeg(0, 60.0f);
    // A position equal to a peg counts to the segment below it: 40 gives 0 and 60 gives 1. The
    // first peg is the exception, since 20 gives 0 and not the start, -3. Beyond the last peg, or
    // with no pegs, the answer is -1.
    const struct {
        float x;
        int expected;
    } cases[] = {{10.0f, -3}, {20.0f, 0}, {30.0f, 0}, {40.0f, 0}, {50.0f, 1}, {60.0f, 1}, {70.0f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m.FindSegment(c.x)) << "x = " << c.x;
    EXPECT_EQ(-1, CMultiSlider().FindSegment(5.0f));
}

TEST(MultiSliderModel, SortsManyPegsAndKeepsTiesInOrderUpTo13) {
    CMultiSlider m;
    // A fixed seed repeats the same run. Forty values out of fifty possible ones make equal
    // positions likely, and the colour serves as each peg's serial number.
    std::srand(22);
    for (int i = 0; i < 40; ++i)
        m.AddPeg(static_cast<COLORREF>(i), static_cast<float>(std::rand() % 50));
    const std::vector<float> p = Positions(m);
    ASSERT_EQ(40u, p.size());
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_LE(p[i - 1], p[i]) << "at " << i;
    // Every peg is still there exactly once.
    std::vector<int> seen(40, 0);
    for (int i = 0; i < 40; ++i)
        seen[m.GetPeg(i).m_Color]++;
    EXPECT_EQ(std::vector<int>(40, 1), seen);

    // Thirteen equal positions must keep the order of insertion. For the longer list above only
    // sorting and completeness are checked, not the order of ties.
    CMultiSlider ties;
    for (int i = 0; i < 13; ++i)
        ties.AddPeg(static_cast<COLORREF>(i), 5.0f);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(static_cast<COLORREF>(i), ties.GetPeg(i).m_Color) << "at " << i;
}

TEST(MultiSliderModel, InterpolationCases) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), warm = RGB(200, 100, 50);
    // Results are truncated: 0.25 * 50 = 12.5 gives 12. The hue methods turn round the colour
    // circle with red at 0 and blue at 240 degrees. An eighth of the way up is 30, orange; a
    // quarter of the way down from 360 is 330, magenta. Equal hues on the long way make a full
    // turn, so the middle is 180, cyan. Reversed linear at 0.25 weighs the second colour with
    // 0.75.
    const struct {
        int method;
        COLORREF c1, c2;
        float pos, lo, hi;
        COLORREF expected;
        const char* what;
    } cases[] = {
        {0, 0, warm, 0.25f, 0.0f, 1.0f, RGB(50, 25, 12), "linear"},
        {0, red, blue, 0.0f, 0.0f, 0.0f, red, "linear, empty range"},
        {0, red, blue, 1.0f, 0.0f, 1.0f, blue, "linear at hi"},
        {1, red, blue, 0.7f, 0.0f, 1.0f, red, "lower colour"},
        {2, RGB(10, 20, 30), RGB(21, 40, 61), 0.9f, 0.0f, 1.0f, RGB(15, 30, 45), "average ignores pos"},
        {3, red, blue, 0.1f, 0.0f, 1.0f, blue, "upper colour"},
        {4, 0, warm, 0.5f, 0.0f, 1.0f, RGB(100, 50, 25), "cosine at the midpoint"},
        {5, red, blue, 0.125f, 0.0f, 1.0f, RGB(255, 127, 0), "hue rising: red towards blue through orange"},
        {6, red, blue, 0.25f, 0.0f, 1.0f, RGB(255, 0, 127), "hue falling with h2 > h1: through magenta"},
        {6, blue, red, 0.5f, 0.0f, 1.0f, RGB(0, 255, 0), "hue falling: blue down to green"},
        {7, red, blue, 0.25f, 0.0f, 1.0f, RGB(255, 0, 127), "short way: through magenta"},
        {8, red, blue, 0.125f, 0.0f, 1.0f, RGB(255, 127, 0), "long way: through orange"},
        {8, red, red, 0.5f, 0.0f, 1.0f, RGB(0, 255, 255), "long way, equal hues: a whole turn"},
        {9, 0, warm, 0.25f, 0.0f, 1.0f, RGB(150, 75, 37), "reversed linear"},
        {9, red, blue, 0.0f, 0.0f, 1.0f, blue, "reversed linear at lo"},
    };
    // Compared as hex text so a failure shows readable colours. The empty-range loop after it
    // omits methods 2 and 3, which ignore the position and so do not give c1.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.expected), Hex(CMultiSlider::Interpolate(c.method, c.c1, c.c2, c.pos, c.lo, c.hi)))
            << "method " << c.method << ": " << c.what;
    // A range of no width has nothing to blend over: the blends give c1.
    for (int method : {0, 1, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(Hex(red), Hex(CMultiSlider::Interpolate(method, red, blue, 0.0f, 0.0f, 0.0f)))
            << "method " << method;
}

TEST(MultiSliderModel, BlendedTables) {
    CMultiSlider m;
    m.SetEndColor(RGB(200, 200, 200));
    m.SetInterpolationMethod(0);
    m.SetSteps(4);
    std::vector<BYTE> table(8 * 3);
    m.GetColorTable(table.data(), 8);
    // Four steps over eight entries make pairs, and a step takes the blend at its middle: 200 *
    // 0.125 = 25, then 200 * 0.375 = 75, and so on.
    const int expected[8] = {25, 25, 75, 75, 125, 125, 175, 175};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Hex(RGB(expected[i], expected[i], expected[i])), Hex(TableColour(table, i)));
    // GetColorAt takes a fraction of the range. 0.3 lies in the second step, and a value above 1
    // gives black.
    EXPECT_EQ(Hex(RGB(75, 75, 75)), Hex(m.GetColorAt(0.3f)));
    EXPECT_EQ(0u, m.GetColorAt(1.5f));

    // Once switched on, the zero colour replaces the blend at the very start: table entry 0 and
    // fraction 0.
    m.SetUseZeroColor(TRUE);
    m.SetPeg(-4, RGB(1, 2, 3), 0.0f);
    m.GetColorTable(table.data(), 8);
    EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(TableColour(table, 0)));
    EXPECT_EQ(Hex(RGB(1, 2, 3)), Hex(m.GetColorAt(0.0f)));

    // A peg at 0 makes the first range empty: its colour is the start colour, no division by zero.
    CMultiSlider atZero;
    atZero.SetStartColor(RGB(10, 20, 30));
    atZero.AddPeg(RGB(90, 90, 90), 0.0f);
    for (int method : {4, 5, 6, 7, 8}) {
        atZero.SetInterpolationMethod(method);
        atZero.GetColorTable(table.data(), 8);
        EXPECT_EQ(Hex(RGB(10, 20, 30)), Hex(TableColour(table, 0))) << "method " << method;
    }

    // Methods the model does not have are refused.
    atZero.SetInterpolationMethod(12);
    // The refused method leaves 8, the last one the loop set.
    EXPECT_EQ(8, atZero.GetInterpolationMethod());

    CPalette palette;
    m.CreatePalette(&palette);
    PALETTEENTRY e[2] = {};
    // Entry 64 lies in the second of the four steps, so it has that step's 75.
    ASSERT_EQ(2u, palette.GetPaletteEntries(64, 2, e));
    EXPECT_EQ(75, e[0].peRed);
    EXPECT_EQ(PC_RESERVED, e[0].peFlags);
}

TEST(MultiSliderModel, StepColorTable) {
    CMultiSlider m;
    const COLORREF S = RGB(1, 1, 1), A = RGB(2, 2, 2), B = RGB(3, 3, 3), E = RGB(4, 4, 4);
    m.SetStartColor(S);
    m.SetEndColor(E);
    std::vector<BYTE> table(8 * 3);
    m.GetStepColorTable(table.data(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Hex(S), Hex(TableColour(table, i))) << "no pegs, entry " << i;

    m.AddPeg(A, 25.0f);
    m.AddPeg(B, 75.0f);
    m.GetStepColorTable(table.data(), 8);
    // The entries stand for 0, 12.5, 25 and so on up to 87.5. A peg's own position still belongs
    // to the range below it, so 25 shows S and 75 shows A. Past the last peg the end colour is
    // used, so B does not appear.
    const COLORREF expected[8] = {S, S, S, A, A, A, A, E};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Hex(expected[i]), Hex(TableColour(table, i))) << "entry " << i;
}

TEST(MultiSliderModel, SerializeRoundTrip) {
    CMultiSlider m;
    m.SetPeg(-4, RGB(1, 2, 3), 0.0f);
    m.SetStartColor(RGB(4, 5, 6));
    m.SetEndColor(RGB(7, 8, 9));
    m.SetUseZeroColor(TRUE);
    m.SetSteps(16);
    m.SetInterpolationMethod(7);
    m.AddPeg(RGB(10, 11, 12), 30.0f);
    m.AddPeg(RGB(13, 14, 15), 60.5f);

    CMemFile file;
    {
        // The archive buffers its output and writes the rest when it is destroyed, so the inner
        // block must close before the length is read.
        CArchive ar(&file, CArchive::store);
        m.Serialize(ar);
    }
    // A header of 28 bytes and 8 bytes for each of the two pegs.
    ASSERT_EQ(44u, file.GetLength());
    std::vector<BYTE> bytes(44);
    file.SeekToBegin();
    file.Read(bytes.data(), 44);
    // Seven fields of four bytes, low byte first: the zero, start and end colours, the zero colour
    // switch, the steps, the method and the peg count.
    const BYTE head[28] = {1, 2, 3,  0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 0,
                           0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(head, head + 28), std::vector<BYTE>(bytes.begin(), bytes.begin() + 28));
    const BYTE peg0[8] = {10, 11, 12, 0, 0x00, 0x00, 0xF0, 0x41};  // 30.0f
    EXPECT_EQ(std::vector<BYTE>(peg0, peg0 + 8), std::vector<BYTE>(bytes.begin() + 28, bytes.begin() + 36));

    CMultiSlider loaded;
    // The target gets its own range and a peg beforehand, to show that loading replaces the pegs
    // and leaves the range alone.
    loaded.SetMinPosition(5.0f);
    loaded.SetMaxPosition(50.0f);
    loaded.AddPeg(0, 7.0f);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(RGB(4, 5, 6), loaded.GetStartColor());
    EXPECT_EQ(RGB(7, 8, 9), loaded.GetEndColor());
    EXPECT_EQ(RGB(1, 2, 3), loaded.GetPeg(-1).m_Color);
    EXPECT_TRUE(loaded.GetUseZeroColor());
    EXPECT_EQ(16, loaded.GetSteps());
    EXPECT_EQ(7, loaded.GetInterpolationMethod());
    ASSERT_EQ(2, loaded.GetPegCount());
    EXPECT_FLOAT_EQ(30.0f, loaded.GetPeg(0).m_Position);
    EXPECT_EQ(RGB(13, 14, 15), loaded.GetPeg(1).m_Color);
    // The range is not stored (a loaded peg may lie outside it); ids are new.
    EXPECT_FLOAT_EQ(5.0f, loaded.GetMinPosition());
    EXPECT_FLOAT_EQ(50.0f, loaded.GetMaxPosition());
    EXPECT_NE(m.GetPeg(0).m_nId, loaded.GetPeg(0).m_nId);
    EXPECT_NE(m.GetPeg(1).m_nId, loaded.GetPeg(1).m_nId);

    // A stored method this model does not have loads as the default blend;
    // a truncated archive throws and leaves the model as it was.
    bytes[20] = 42;
    // The file reads straight from the vector's memory, so the vector has to outlive it.
    CMemFile odd(bytes.data(), 44);
    {
        CArchive ar(&odd, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(4, loaded.GetInterpolationMethod());
    // Forty bytes end after the second peg's colour, so reading its position runs out of data.
    CMemFile cut(bytes.data(), 40);
    CArchive ar(&cut, CArchive::load);
    // Sets a method that loading these bytes would not produce, since the stored 42 loads as 4. A
    // 2 afterwards shows that nothing was written before the failure.
    loaded.SetInterpolationMethod(2);
    bool threw = false;
    try {
        loaded.Serialize(ar);
    } catch (CException* e) {
        threw = true;
        // MFC exceptions are caught by pointer, and the catcher has to delete them.
        e->Delete();
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(2, loaded.GetInterpolationMethod());
    EXPECT_EQ(2, loaded.GetPegCount());
}

TEST(MultiSliderModel, CopyAndAssignment) {
    CMultiSlider m;
    m.SetMinPosition(10.0f);
    m.SetMaxPosition(20.0f);
    m.SetStartColor(RGB(1, 1, 1));
    m.AddPeg(RGB(2, 2, 2), 15.0f);
    const CMultiSlider copy(m);
    // A copy keeps the peg ids, while loading from an archive gives new ones.
    EXPECT_EQ(m.GetPeg(0).m_nId, copy.GetPeg(0).m_nId);
    EXPECT_EQ(RGB(1, 1, 1), copy.GetStartColor());

    CMultiSlider target;
    target.SetMaxPosition(300.0f);
    target = m;
    // Assignment takes over the pegs but leaves the target's own maximum: 300 stays, although the
    // source has 20.
    EXPECT_FLOAT_EQ(300.0f, target.GetMaxPosition());
    ASSERT_EQ(1, target.GetPegCount());
    EXPECT_FLOAT_EQ(15.0f, target.GetPeg(0).m_Position);
}

}  // namespace
