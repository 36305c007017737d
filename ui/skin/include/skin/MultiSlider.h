#pragma once
// The model behind the zone slider: a range with a start end and a far end,
// and pegs inside it, each a position with a colour, always kept sorted.
#include "afxwin.h"

class CPalette;

class CPeg : public CObject {
    DECLARE_SERIAL(CPeg)
public:
    CPeg();
    CPeg(const CPeg& other);
    CPeg& operator=(const CPeg& other);
    void Serialize(CArchive& ar) override;

    COLORREF m_Color;
    float m_Position;
    int m_nId;

    // Every new peg, temporary copies made by default construction and loaded
    // pegs included, takes the next id.
    static int s_nNextId;
};

class CMultiSlider : public CObject {
    DECLARE_SERIAL(CMultiSlider)
public:
    enum { kMethodCount = 10, kDefaultMethod = 4 };

    CMultiSlider();
    // The copy has the pegs (same ids), colours and options; its range is that
    // of two default pegs.
    CMultiSlider(const CMultiSlider& other);
    // Pegs, colours and options; the target keeps its own range.
    CMultiSlider& operator=(const CMultiSlider& other);
    ~CMultiSlider() override;

    // Each returns the new peg's index after sorting.
    int AddPeg(COLORREF color, float position);
    int AddPeg(const CPeg& peg) { return AddPeg(peg.m_Color, peg.m_Position); }
    void RemovePeg(int index);
    void RemoveAllPegs() { m_Pegs.RemoveAll(); }
    int GetPegCount() const { return static_cast<int>(m_Pegs.GetSize()); }

    // Index 0..n-1 a peg, -3 the start end, -2 the far end; anything else
    // gives the zero peg.
    CPeg GetPeg(int index) const;
    // -3, -2 and -4 (the zero peg) take only the colour and return -1; a peg
    // takes both and its new index is returned; other indexes are ignored (-1).
    int SetPeg(int index, COLORREF color, float position);
    int SetPeg(int index, const CPeg& peg) { return SetPeg(index, peg.m_Color, peg.m_Position); }

    float GetMinPosition() const { return m_StartPeg.m_Position; }
    void SetMinPosition(float position) { m_StartPeg.m_Position = position; }
    float GetMaxPosition() const { return m_EndPeg.m_Position; }
    void SetMaxPosition(float position) { m_EndPeg.m_Position = position; }
    CPeg GetEndPeg() const { return m_EndPeg; }

    COLORREF GetStartColor() const { return m_StartPeg.m_Color; }
    void SetStartColor(COLORREF color) { m_StartPeg.m_Color = color; }
    COLORREF GetEndColor() const { return m_EndPeg.m_Color; }
    void SetEndColor(COLORREF color) { m_EndPeg.m_Color = color; }

    void SetUseZeroColor(BOOL use) { m_bUseZeroColor = use; }
    BOOL GetUseZeroColor() const { return m_bUseZeroColor; }
    int GetSteps() const { return m_nSteps; }
    void SetSteps(int steps) { m_nSteps = steps; }
    int GetInterpolationMethod() const { return m_nInterpolation; }
    // Values outside 0-9 are ignored.
    void SetInterpolationMethod(int method);

    // -3 below the first peg, else the first range [i, i+1] holding x, else -1.
    int FindSegment(float x) const;
    int FindPegById(int id) const;

    // Blended colours; positions are read as fractions 0..1. Entries are 3
    // bytes each, blue, green, red.
    void GetColorTable(BYTE* table, int count) const;
    void GetColorTable256(BYTE* table) const { GetColorTable(table, 256); }
    void CreatePalette(CPalette* palette) const;
    COLORREF GetColorAt(float x) const;
    // One colour per range, that of its lower boundary, over the model's span.
    void GetStepColorTable(BYTE* table, int count) const;

    // Colours, options and pegs; not the range.
    void Serialize(CArchive& ar) override;

    // One blend between two boundary colours by a method 0-9.
    static COLORREF Interpolate(int method, COLORREF c1, COLORREF c2, float pos, float lo, float hi);

protected:
    float Clamp(float position) const;
    void Sort();
    void SortRange(int a, int b);
    COLORREF BlendAt(float t) const;
    float Quantise(float t) const;

    CArray<CPeg, const CPeg&> m_Pegs;
    CPeg m_StartPeg;
    CPeg m_EndPeg;
    CPeg m_ZeroPeg;
    BOOL m_bUseZeroColor;
    int m_nSteps;
    int m_nInterpolation;
};
