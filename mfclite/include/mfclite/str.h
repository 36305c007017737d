#pragma once
// CString: an ANSI/MBCS string. Searches and trimming step over double-byte
// characters so that a trail byte is never taken for a character of its own.
// The object is one pointer to its characters (always terminated), with the
// length and capacity kept just before them.
#include <windows.h>

#include <cstdarg>

class CString {
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    // A string resource when lpsz is MAKEINTRESOURCE(id), else the text (NULL = empty).
    CString(LPCSTR lpsz);
    CString(LPCWSTR lpsz);
    CString(LPCSTR lpch, int nLength);
    CString(const unsigned char* psz);
    CString(char ch, int nRepeat = 1);
    ~CString();

    int GetLength() const { return Data()->nDataLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();

    char GetAt(int nIndex) const { return m_pchData[nIndex]; }
    char operator[](int nIndex) const { return m_pchData[nIndex]; }
    void SetAt(int nIndex, char ch);
    operator LPCSTR() const { return m_pchData; }

    const CString& operator=(const CString& stringSrc);
    const CString& operator=(CString&& stringSrc) noexcept;
    const CString& operator=(LPCSTR lpsz);
    const CString& operator=(LPCWSTR lpsz);
    const CString& operator=(const unsigned char* psz);
    const CString& operator=(char ch);

    const CString& operator+=(const CString& string);
    const CString& operator+=(LPCSTR lpsz);
    const CString& operator+=(char ch);

    friend CString operator+(const CString& string1, const CString& string2);
    friend CString operator+(const CString& string, LPCSTR lpsz);
    friend CString operator+(LPCSTR lpsz, const CString& string);
    friend CString operator+(const CString& string, char ch);
    friend CString operator+(char ch, const CString& string);

    // Byte order (Compare) and case-blind order (CompareNoCase).
    int Compare(LPCSTR lpsz) const;
    int CompareNoCase(LPCSTR lpsz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR lpszCharSet) const;
    CString SpanExcluding(LPCSTR lpszCharSet) const;

    void MakeUpper();
    void MakeLower();
    // Replaces every occurrence; returns how many were replaced.
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
    int Remove(char chRemove);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR pstr);
    int Delete(int nIndex, int nCount = 1);

    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR lpszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR lpszTargets);

    // Positions are byte offsets; -1 when not found.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR lpszCharSet) const;

    // A CString argument reaches the formatter as its characters, as a %s expects: passed
    // through `...` itself, the object would arrive as the address of a hidden copy.
    template <typename... Args>
    void Format(LPCSTR lpszFormat, const Args&... args) {
        FormatArgs(lpszFormat, FormatArg(args)...);
    }
    template <typename... Args>
    void Format(UINT nFormatID, const Args&... args) {
        FormatIdArgs(nFormatID, FormatArg(args)...);
    }
    void FormatV(LPCSTR lpszFormat, va_list argList);
    // Loads a string resource from the resource handle; FALSE (string unchanged) when it is missing.
    BOOL LoadString(UINT nID);

    // A writable buffer of at least nMinBufLength characters (plus the terminator);
    // ReleaseBuffer(-1) takes the length up to the first terminator.
    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPSTR GetBufferSetLength(int nNewLength);
    void FreeExtra();

private:
    static LPCSTR FormatArg(const CString& text) { return text.m_pchData; }
    template <typename T>
    static const T& FormatArg(const T& value) {
        return value;
    }
    void FormatArgs(LPCSTR lpszFormat, ...);
    void FormatIdArgs(UINT nFormatID, ...);

    struct Header {
        int nDataLength;
        int nAllocLength;
        char* chars() { return reinterpret_cast<char*>(this + 1); }
    };
    Header* Data() const { return reinterpret_cast<Header*>(m_pchData) - 1; }
    void Assign(LPCSTR lpch, int nLength);
    void AllocBuffer(int nLen);  // fresh buffer of exactly nLen characters, contents undefined
    void Reserve(int nLen);      // keeps the contents, grows the capacity to nLen
    void SetLength(int nLen);    // within the capacity
    void Release();

    LPSTR m_pchData;
};

inline bool operator==(const CString& s1, const CString& s2) {
    return s1.Compare(s2) == 0;
}
inline bool operator==(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) == 0;
}
inline bool operator==(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) == 0;
}
inline bool operator!=(const CString& s1, const CString& s2) {
    return s1.Compare(s2) != 0;
}
inline bool operator!=(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) != 0;
}
inline bool operator!=(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) != 0;
}
inline bool operator<(const CString& s1, const CString& s2) {
    return s1.Compare(s2) < 0;
}
inline bool operator<(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) < 0;
}
inline bool operator<(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) > 0;
}
inline bool operator>(const CString& s1, const CString& s2) {
    return s1.Compare(s2) > 0;
}
inline bool operator>(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) > 0;
}
inline bool operator>(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) < 0;
}
inline bool operator<=(const CString& s1, const CString& s2) {
    return s1.Compare(s2) <= 0;
}
inline bool operator<=(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) <= 0;
}
inline bool operator<=(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) >= 0;
}
inline bool operator>=(const CString& s1, const CString& s2) {
    return s1.Compare(s2) >= 0;
}
inline bool operator>=(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) >= 0;
}
inline bool operator>=(LPCSTR s1, const CString& s2) {
    return s2.Compare(s1) <= 0;
}
