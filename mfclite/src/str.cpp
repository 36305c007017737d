/*
 * Implements a byte string whose m_pchData points at zero-terminated characters, with a header
 * holding length and capacity just in front of them. Each non-empty string owns its buffer alone:
 * copying duplicates the characters, while moving takes or swaps the pointer. Many edits build a
 * second string and swap it in, so the old buffer lives until its text has been read. Scans step
 * by whole characters of the ANSI code page, but indexes and lengths count bytes. Code that writes
 * through GetBuffer must call ReleaseBuffer before it relies on the length again.
 */
#include "mfclite/str.h"

#include <mbstring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "mfclite/app.h"

namespace {

// Every empty string shares this buffer until it is written to.
struct NilString {
    // Laid out like a heap block's header and characters, so that reading the length or capacity
    // of an empty string needs no special case. The capacity of 0 sends each real write to a new
    // buffer.
    int nDataLength = 0;
    int nAllocLength = 0;
    char chars[4] = {};
};
// Recognised by its address and never freed. Its initialisers are constants, so it is ready before
// constructors of global strings run.
NilString g_nil;
char* NilChars() {
    return g_nil.chars;
}

// The range from tab to carriage return is codes 9 to 13, so line feed, vertical tab and form feed
// count too.
bool IsSpace(char ch) {
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// The byte length of the character at p (1, or 2 for a double-byte character).
int CharLen(const char* p) {
    // A lead byte right before the terminator counts as one byte; otherwise a scan would step over
    // the end of the string.
    return IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
}

// Whether the character at p (one or two bytes) is one of the characters of set.
bool InSet(const char* p, LPCSTR set) {
    // Comparing lengths first keeps a single-byte character from matching half of a double-byte
    // one.
    const int n = CharLen(p);
    for (const char* q = set; *q; q += CharLen(q))
        if (CharLen(q) == n && std::memcmp(p, q, n) == 0) return true;
    return false;
}

}  // namespace

static_assert(sizeof(NilString::nDataLength) + sizeof(NilString::nAllocLength) == 8, "header layout");

// Does not free the present buffer: the caller must have saved the pointer or hold the shared
// empty one. The length is set to the full nLen although only the terminator is written, so the
// caller must fill the characters or correct the length.
void CString::AllocBuffer(int nLen) {
    if (nLen <= 0) {
        m_pchData = NilChars();
        return;
    }
    // The extra byte is for the terminator: 5 characters take the header and 6 bytes. If this
    // throws, m_pchData is still the old pointer.
    void* block = std::malloc(sizeof(Header) + nLen + 1);
    if (!block) throw std::bad_alloc();
    Header* h = static_cast<Header*>(block);
    h->nDataLength = nLen;
    h->nAllocLength = nLen;
    m_pchData = h->chars();
    m_pchData[nLen] = '\0';
}

// Leaves a valid empty string, so it serves Empty as well as the destructor.
void CString::Release() {
    if (m_pchData != NilChars()) std::free(Data());
    m_pchData = NilChars();
}

// Only ever grows, and keeps the text. AllocBuffer sets the length to the new capacity, which is
// why the old length is put back afterwards.
void CString::Reserve(int nLen) {
    if (nLen <= Data()->nAllocLength) return;
    const int oldLen = GetLength();
    char* old = m_pchData;
    const bool wasNil = old == NilChars();
    AllocBuffer(nLen);
    std::memcpy(m_pchData, old, oldLen + 1);
    Data()->nDataLength = oldLen;
    // The pointer is to the characters; the block that malloc returned starts one Header before
    // them.
    if (!wasNil) std::free(reinterpret_cast<Header*>(old) - 1);
}

// Does not check nLen against the capacity; callers must have made room first.
void CString::SetLength(int nLen) {
    if (m_pchData == NilChars()) return;  // stays empty
    Data()->nDataLength = nLen;
    m_pchData[nLen] = '\0';
}

void CString::Assign(LPCSTR lpch, int nLength) {
    if (nLength <= 0) {
        Empty();
        return;
    }
    if (nLength > Data()->nAllocLength || lpch == m_pchData) {
        // A fresh buffer; lpch may point into our own (s = s.Mid(1)).
        CString copy;
        copy.AllocBuffer(nLength);
        std::memcpy(copy.m_pchData, lpch, nLength);
        // The old buffer goes into copy and is freed on return, after lpch has been read.
        std::swap(m_pchData, copy.m_pchData);
        return;
    }
    // lpch may lie further along in this same buffer, so the ranges can overlap and memcpy would
    // not do.
    std::memmove(m_pchData, lpch, nLength);
    SetLength(nLength);
}

CString::CString() : m_pchData(NilChars()) {}

CString::CString(const CString& stringSrc) : m_pchData(NilChars()) {
    Assign(stringSrc.m_pchData, stringSrc.GetLength());
}

CString::CString(CString&& stringSrc) noexcept : m_pchData(stringSrc.m_pchData) {
    // The source becomes an ordinary empty string; otherwise both destructors would free one
    // buffer.
    stringSrc.m_pchData = NilChars();
}

CString::CString(LPCSTR lpsz) : m_pchData(NilChars()) {
    // A value below 65536 is no address but a string table ID: MAKEINTRESOURCE(101) loads string
    // 101. If it cannot be loaded, the string stays empty.
    if (lpsz && IS_INTRESOURCE(lpsz))
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(lpsz)));
    else if (lpsz)
        Assign(lpsz, static_cast<int>(std::strlen(lpsz)));
}

CString::CString(LPCWSTR lpsz) : m_pchData(NilChars()) {
    *this = lpsz;
}

CString::CString(LPCSTR lpch, int nLength) : m_pchData(NilChars()) {
    // Copies exactly nLength bytes without looking for a terminator. Zero bytes inside are kept,
    // but scans that run to the terminator stop at the first of them.
    if (lpch) Assign(lpch, nLength);
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::CString(char ch, int nRepeat) : m_pchData(NilChars()) {
    if (nRepeat <= 0) return;
    AllocBuffer(nRepeat);
    std::memset(m_pchData, ch, nRepeat);
}

CString::~CString() {
    Release();
}

void CString::Empty() {
    Release();
}

void CString::SetAt(int nIndex, char ch) {
    if (nIndex >= 0 && nIndex < GetLength()) m_pchData[nIndex] = ch;
}

const CString& CString::operator=(const CString& stringSrc) {
    if (this != &stringSrc) Assign(stringSrc.m_pchData, stringSrc.GetLength());
    return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
    // The old text moves to the source and goes when that is destroyed or reassigned. Nothing is
    // allocated, so nothing can throw.
    std::swap(m_pchData, stringSrc.m_pchData);
    return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
    Assign(lpsz, lpsz ? static_cast<int>(std::strlen(lpsz)) : 0);
    return *this;
}

const CString& CString::operator=(LPCWSTR lpsz) {
    Empty();
    if (!lpsz || !*lpsz) return *this;
    // With -1 as the input length the result counts the terminator: plain "abc" gives 4, and
    // GetBuffer(3) has room for those 4 bytes. A result of 0 (failure) or 1 leaves the string
    // empty.
    const int n = WideCharToMultiByte(CP_ACP, 0, lpsz, -1, nullptr, 0, nullptr, nullptr);
    if (n > 1) {
        WideCharToMultiByte(CP_ACP, 0, lpsz, -1, GetBuffer(n - 1), n, nullptr, nullptr);
        ReleaseBuffer(n - 1);
    }
    return *this;
}

const CString& CString::operator=(const unsigned char* psz) {
    return *this = reinterpret_cast<LPCSTR>(psz);
}

const CString& CString::operator=(char ch) {
    Assign(&ch, 1);
    return *this;
}

const CString& CString::operator+=(const CString& string) {
    if (this == &string) {
        CString copy(string);
        return *this += copy.m_pchData;
    }
    return *this += string.m_pchData;
}

const CString& CString::operator+=(LPCSTR lpsz) {
    if (!lpsz || !*lpsz) return *this;
    const int add = static_cast<int>(std::strlen(lpsz));
    const int len = GetLength();
    // With 10 characters, a capacity of 10 and 6 to add, the new capacity is 16 + 8 = 24 and the
    // length 16. lpsz may point into this string, as the old buffer is kept until the swap.
    if (len + add > Data()->nAllocLength) {
        CString grown;
        // Grow geometrically so that a loop of appends stays linear.
        grown.AllocBuffer(len + add + (len + add) / 2);
        std::memcpy(grown.m_pchData, m_pchData, len);
        std::memcpy(grown.m_pchData + len, lpsz, add);
        grown.SetLength(len + add);
        std::swap(m_pchData, grown.m_pchData);
    } else {
        std::memmove(m_pchData + len, lpsz, add);
        SetLength(len + add);
    }
    return *this;
}

const CString& CString::operator+=(char ch) {
    char s[2] = {ch, '\0'};
    // A zero character adds nothing, so the length does not change.
    if (!ch) return *this;
    return *this += s;
}

CString operator+(const CString& string1, const CString& string2) {
    CString s(string1);
    s += string2;
    return s;
}

CString operator+(const CString& string, LPCSTR lpsz) {
    CString s(string);
    s += lpsz;
    return s;
}

CString operator+(LPCSTR lpsz, const CString& string) {
    CString s(lpsz);
    s += string;
    return s;
}

CString operator+(const CString& string, char ch) {
    CString s(string);
    s += ch;
    return s;
}

CString operator+(char ch, const CString& string) {
    CString s(ch);
    s += string;
    return s;
}

int CString::Compare(LPCSTR lpsz) const {
    // Compares byte values, not dictionary order; a null pointer counts as an empty string.
    return std::strcmp(m_pchData, lpsz ? lpsz : "");
}

int CString::CompareNoCase(LPCSTR lpsz) const {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(m_pchData),
                    reinterpret_cast<const unsigned char*>(lpsz ? lpsz : ""));
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    const int len = GetLength();
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    // nFirst is limited before nCount, so len - nFirst cannot be negative, and no sum of the two
    // arguments can overflow. Mid(3, 10) of "hello" gives nCount 2 and "lo".
    if (nFirst > len) nFirst = len;
    if (nCount > len - nFirst) nCount = len - nFirst;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const {
    const int len = GetLength();
    if (nCount < 0) nCount = 0;
    if (nCount > len) nCount = len;
    return CString(m_pchData + len - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
    const char* p = m_pchData;
    while (*p && InSet(p, lpszCharSet))
        p += CharLen(p);
    return Left(static_cast<int>(p - m_pchData));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
    const char* p = m_pchData;
    while (*p && !InSet(p, lpszCharSet))
        p += CharLen(p);
    return Left(static_cast<int>(p - m_pchData));
}

void CString::MakeUpper() {
    if (GetLength()) CharUpperBuffA(m_pchData, GetLength());
}

void CString::MakeLower() {
    if (GetLength()) CharLowerBuffA(m_pchData, GetLength());
}

int CString::Replace(char chOld, char chNew) {
    int count = 0;
    if (chOld == chNew || !chOld) return 0;
    for (char* p = m_pchData; *p; p += CharLen(p)) {
        // Only single-byte characters are replaced; a trail byte that happens to equal chOld is
        // left alone.
        if (CharLen(p) == 1 && *p == chOld) {
            *p = chNew;
            ++count;
        }
    }
    // A new terminator cuts the string there, as it would in the buffer.
    if (!chNew && count) SetLength(static_cast<int>(std::strlen(m_pchData)));
    return count;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
    if (!lpszOld || !*lpszOld) return 0;
    const int oldLen = static_cast<int>(std::strlen(lpszOld));
    CString result;
    int count = 0;
    int from = 0;
    // The search goes on after each match in the unchanged source, so inserted text is not
    // searched again. Replacing "X" by "--" in "aXbXc" adds "a--" and "b--", then the tail "c",
    // and returns 2. A null lpszNew just deletes the matches.
    for (int at = Find(lpszOld, 0); at >= 0; at = Find(lpszOld, from)) {
        result += Mid(from, at - from);
        result += lpszNew;
        from = at + oldLen;
        ++count;
    }
    if (count) {
        result += m_pchData + from;
        *this = std::move(result);
    }
    return count;
}

int CString::Remove(char chRemove) {
    // Compacts in place: out never gets ahead of p, so no unread byte is overwritten. Removing '-'
    // from "a-b-c" leaves "abc" and returns 2.
    char* out = m_pchData;
    for (char* p = m_pchData; *p;) {
        const int n = CharLen(p);
        if (!(n == 1 && *p == chRemove)) {
            std::memmove(out, p, n);
            out += n;
        }
        p += n;
    }
    const int removed = GetLength() - static_cast<int>(out - m_pchData);
    if (removed) SetLength(static_cast<int>(out - m_pchData));
    return removed;
}

int CString::Insert(int nIndex, char ch) {
    const char s[2] = {ch, '\0'};
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, LPCSTR pstr) {
    const int len = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nIndex > len) nIndex = len;
    // Built apart from this string, so pstr may point into it. A null pstr inserts nothing.
    CString s(m_pchData, nIndex);
    s += pstr;
    s += m_pchData + nIndex;
    *this = std::move(s);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    const int len = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount > 0 && nIndex < len) {
        if (nCount > len - nIndex) nCount = len - nIndex;
        // Closes the gap with the bytes behind it; SetLength then writes the terminator. Delete(1,
        // 2) on "hello" moves "lo" from 3 to 1 and leaves "hlo".
        std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, len - nIndex - nCount);
        SetLength(len - nCount);
    }
    return GetLength();
}

void CString::TrimLeft() {
    const char* p = m_pchData;
    while (IsSpace(*p))
        ++p;
    Delete(0, static_cast<int>(p - m_pchData));
}

void CString::TrimLeft(char chTarget) {
    const char s[2] = {chTarget, '\0'};
    TrimLeft(s);
}

void CString::TrimLeft(LPCSTR lpszTargets) {
    const char* p = m_pchData;
    while (*p && InSet(p, lpszTargets))
        p += CharLen(p);
    Delete(0, static_cast<int>(p - m_pchData));
}

void CString::TrimRight() {
    // Walk forward so that the trail byte of a double-byte character is never taken for a space.
    const char* trail = nullptr;
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (IsSpace(*p)) {
            // trail marks where the current run of spaces began, and any other character clears
            // it. In "a b  " it is set at 1, cleared at 2 and set at 3, so the length becomes 3.
            if (!trail) trail = p;
        } else {
            trail = nullptr;
        }
    }
    if (trail) SetLength(static_cast<int>(trail - m_pchData));
}

void CString::TrimRight(char chTarget) {
    const char s[2] = {chTarget, '\0'};
    TrimRight(s);
}

void CString::TrimRight(LPCSTR lpszTargets) {
    const char* trail = nullptr;
    for (const char* p = m_pchData; *p; p += CharLen(p)) {
        if (InSet(p, lpszTargets)) {
            if (!trail) trail = p;
        } else {
            trail = nullptr;
        }
    }
    if (trail) SetLength(static_cast<int>(trail - m_pchData));
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart >= GetLength()) return -1;
    for (const char* p = m_pchData + nStart; *p; p += CharLen(p))
        if (CharLen(p) == 1 && *p == ch) return static_cast<int>(p - m_pchData);
    return -1;
}

int CString::Find(LPCSTR lpszSub, int nStart) const {
    // A start equal to the length is allowed, unlike in the search for one character: an empty
    // lpszSub is found there.
    if (!lpszSub || nStart < 0 || nStart > GetLength()) return -1;
    const size_t n = std::strlen(lpszSub);
    for (const char* p = m_pchData + nStart;; p += CharLen(p)) {
        // Tested before the terminator check so that an empty lpszSub can match at the end.
        // strncmp stops at the terminator, so a long lpszSub does not read past the text.
        if (std::strncmp(p, lpszSub, n) == 0) return static_cast<int>(p - m_pchData);
        if (!*p) return -1;
    }
}

int CString::ReverseFind(char ch) const {
    int found = -1;
    // Scans forward and keeps the last match, because stepping backwards cannot tell a trail byte
    // from a single-byte character.
    for (const char* p = m_pchData; *p; p += CharLen(p))
        if (CharLen(p) == 1 && *p == ch) found = static_cast<int>(p - m_pchData);
    return found;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
    for (const char* p = m_pchData; *p; p += CharLen(p))
        if (InSet(p, lpszCharSet)) return static_cast<int>(p - m_pchData);
    return -1;
}

void CString::FormatArgs(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::FormatIdArgs(UINT nFormatID, ...) {
    CString format;
    // If the format cannot be loaded, the string keeps its present text.
    if (!format.LoadString(nFormatID)) return;
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
    // The C runtime's own formatter, so that its conversions (%I64d, %S) behave
    // as the programs expect.
    va_list count;
    // Measuring uses up an argument list, and argList is needed again for the formatting itself.
    va_copy(count, argList);
    const int n = _vscprintf(lpszFormat, count);
    va_end(count);
    // The count leaves out the terminator and is negative on error; errors and empty results both
    // empty the string.
    if (n <= 0) {
        Empty();
        return;
    }
    // Formatted into a separate string because an argument may point into this one, as when a
    // string is formatted into itself.
    CString result;
    _vsnprintf(result.GetBuffer(n), n + 1, lpszFormat, argList);
    result.ReleaseBuffer(n);
    *this = std::move(result);
}

BOOL CString::LoadString(UINT nID) {
    HINSTANCE hInst = AfxGetResourceHandle();
    // A string table entry can be up to 65535 characters: grow until it fits.
    for (int size = 256; size <= 65536; size *= 2) {
        CString s;
        const int n = ::LoadStringA(hInst, nID, s.GetBuffer(size - 1), size);
        if (n <= 0) return FALSE;
        // A result of size - 1 may have been cut short, so it is read again with double the room:
        // 254 characters fit the first buffer of 256, 255 cause a second pass. This string is
        // changed only on success.
        if (n < size - 1) {
            s.ReleaseBuffer(n);
            *this = std::move(s);
            return TRUE;
        }
    }
    return FALSE;
}

LPSTR CString::GetBuffer(int nMinBufLength) {
    // Asking for less than the present length must not cut the text. The pointer holds until the
    // string next changes its buffer.
    if (nMinBufLength < GetLength()) nMinBufLength = GetLength();
    if (m_pchData == NilChars()) {
        // Even GetBuffer(0) must hand out a buffer of our own to write the terminator into.
        AllocBuffer(nMinBufLength > 0 ? nMinBufLength : 1);
        m_pchData[0] = '\0';
        Data()->nDataLength = 0;
        return m_pchData;
    }
    Reserve(nMinBufLength);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (m_pchData == NilChars()) return;
    // A negative length means that the caller wrote a terminated string, which is measured here.
    if (nNewLength < 0) nNewLength = static_cast<int>(std::strlen(m_pchData));
    if (nNewLength > Data()->nAllocLength) nNewLength = Data()->nAllocLength;
    SetLength(nNewLength);
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0) nNewLength = 0;
    // Gives even an empty string a buffer of its own, without which SetLength would do nothing.
    // Bytes beyond the old text are not initialised.
    GetBuffer(nNewLength);
    SetLength(nNewLength);
    return m_pchData;
}

void CString::FreeExtra() {
    if (m_pchData == NilChars() || GetLength() == Data()->nAllocLength) return;
    // A copy is allocated at exactly the text's length; the roomier buffer is freed with it after
    // the swap. A zero-length string goes back to the shared buffer.
    CString copy(*this);
    std::swap(m_pchData, copy.m_pchData);
}
