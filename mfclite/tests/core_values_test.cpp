// Values: CString, CRect and run-time class information.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core_test_res.h"

namespace {

// One row of the table in EditingOperations: op is applied to a CString built from input, the
// result must equal expected, and name labels a failure.
struct StringCase {
    const char* name;
    const char* input;
    // Takes its argument by value, so a lambda can edit its own copy in place and return it, or
    // return a new string, and the loop treats both alike.
    std::function<CString(CString)> op;
    const char* expected;
};

TEST(CoreString, EditingOperations) {
    // Out-of-range arguments are clamped rather than rejected: on "abc", Mid(2, 10) gives "c",
    // Mid(7, 2) gives an empty string, and Mid(-3, 2) starts at 0 but keeps its count of two.
    const StringCase cases[] = {
        {"Mid from", "abcdef", [](CString s) { return s.Mid(2); }, "cdef"},
        {"Mid count", "abcdef", [](CString s) { return s.Mid(1, 3); }, "bcd"},
        {"Mid past end", "abc", [](CString s) { return s.Mid(2, 10); }, "c"},
        {"Mid start past end", "abc", [](CString s) { return s.Mid(7, 2); }, ""},
        {"Mid negative", "abc", [](CString s) { return s.Mid(-3, 2); }, "ab"},
        {"Left too long", "abc", [](CString s) { return s.Left(10); }, "abc"},
        {"Right", "abcdef", [](CString s) { return s.Right(2); }, "ef"},
        {"Right negative", "abc", [](CString s) { return s.Right(-1); }, ""},
        {"TrimLeft", " \t\r\nabc ",
         [](CString s) {
             s.TrimLeft();
             return s;
         },
         "abc "},
        {"TrimRight", " abc \t\n",
         [](CString s) {
             s.TrimRight();
             return s;
         },
         " abc"},
        {"TrimRight chars", "abc\\\\",
         [](CString s) {
             s.TrimRight('\\');
             return s;
         },
         "abc"},
        {"TrimLeft set", "xyxabc",
         [](CString s) {
             // The argument is a set of characters, not a prefix: x, y and x all go, though "xyx"
             // is not a repetition of "xy".
             s.TrimLeft("xy");
             return s;
         },
         "abc"},
        {"Replace grows", "a.b.c",
         [](CString s) {
             s.Replace(".", "::");
             return s;
         },
         "a::b::c"},
        {"Replace removes", "aXXbXX",
         [](CString s) {
             s.Replace("XX", "");
             return s;
         },
         "ab"},
        {"Replace char", "a-b-c",
         [](CString s) {
             s.Replace('-', '+');
             return s;
         },
         "a+b+c"},
        {"Replace overlapping", "aaa",
         [](CString s) {
             // The search resumes after a match: "aa" at 0 becomes "b", the scan goes on at index
             // 2, and the single "a" left there stays.
             s.Replace("aa", "b");
             return s;
         },
         "ba"},
        {"MakeUpper", "Setting.dat",
         [](CString s) {
             s.MakeUpper();
             return s;
         },
         "SETTING.DAT"},
        {"Remove", "a b c",
         [](CString s) {
             s.Remove(' ');
             return s;
         },
         "abc"},
        {"Insert past end", "ab",
         [](CString s) {
             // An index beyond the length is pulled back to it, so inserting at 10 in a
             // two-character string appends.
             s.Insert(10, "cd");
             return s;
         },
         "abcd"},
        {"Delete", "abcdef",
         [](CString s) {
             s.Delete(1, 2);
             return s;
         },
         "adef"},
        {"Repeat", "", [](CString) { return CString('-', 4); }, "----"},
        {"Concatenate", "ab", [](CString s) { return s + 'c' + "de" + s; }, "abcdeab"},
        {"Self append", "ab",
         [](CString s) {
             // Source and destination are the same string, so growing the buffer must not lose the
             // characters still to be copied.
             s += s;
             return s;
         },
         "abab"},
        {"Assign from own middle", "abcdef",
         [](CString s) {
             // The source points into the string's own buffer, so the assignment must not free or
             // overwrite those characters before it has copied them.
             s = static_cast<LPCSTR>(s) + 2;
             return s;
         },
         "cdef"},
        {"Format", "",
         [](CString s) {
             // %05.1f pads 2.5 with zeros to five characters, and 1 << 40 does not fit in 32 bits,
             // so a truncated argument would show.
             s.Format("%s=%d %05.1f %I64u", "x", -7, 2.5, 1ULL << 40);
             return s;
         },
         "x=-7 002.5 1099511627776"},
        {"Format with CString arguments", "name",
         [](CString s) {
             CString t;
             // The CString objects go through the variable argument list without a cast, so %s
             // finds the text only while the object's representation is just a pointer to its
             // characters. The result goes to t because s is itself an argument.
             t.Format("[%s|%d|%s]", s, 3, CString("tail"));
             return t;
         },
         "[name|3|tail]"},
        {"Format long", "",
         [](CString s) {
             // The result is far longer than the other rows' results; its last three characters
             // show that the end was not cut off.
             s.Format("%s", std::string(3000, 'q').c_str());
             return s.Right(3);
         },
         "qqq"},
    };
    for (const StringCase& c : cases) {
        EXPECT_STREQ(c.expected, c.op(CString(c.input))) << c.name;
    }
}

TEST(CoreString, Searches) {
    // The backslashes stand at 2, 6 and 10 and the length is 19, so a search from 3 finds 6 and a
    // search from 100 finds nothing.
    const CString s("C:\\Dir\\Sub\\file.txt");
    EXPECT_EQ(2, s.Find('\\'));
    EXPECT_EQ(6, s.Find('\\', 3));
    EXPECT_EQ(10, s.ReverseFind('\\'));
    EXPECT_EQ(7, s.Find("Sub"));
    EXPECT_EQ(-1, s.Find("sub"));
    EXPECT_EQ(-1, s.Find('\\', 100));
    // The earliest position of any character in the set wins: the colon at 1 comes before the dot
    // at 15.
    EXPECT_EQ(1, s.FindOneOf(":."));
    EXPECT_EQ(-1, s.FindOneOf("#"));
    EXPECT_EQ(0, CString("").Find(""));
}

TEST(CoreString, BufferAccess) {
    CString s("abc");
    // Asks for room for 20 characters; the text is written behind the object's back, so its length
    // is settled by ReleaseBuffer, which without an argument counts up to the terminator.
    char* p = s.GetBuffer(20);
    lstrcpyA(p, "longer text");
    s.ReleaseBuffer();
    EXPECT_STREQ("longer text", s);
    EXPECT_EQ(11, s.GetLength());

    // Cuts the text to "lon" at once. Writing 'L' gives "Lon", and ReleaseBuffer(2) then sets the
    // length explicitly, leaving "Lo".
    p = s.GetBufferSetLength(3);
    EXPECT_EQ(3, s.GetLength());
    p[0] = 'L';
    s.ReleaseBuffer(2);
    EXPECT_STREQ("Lo", s);

    CString empty;
    GetWindowsDirectoryA(empty.GetBuffer(MAX_PATH), MAX_PATH);
    empty.ReleaseBuffer();
    EXPECT_GT(empty.GetLength(), 2);
}

TEST(CoreString, ComparisonAndResources) {
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abd" > CString("abc"));
    EXPECT_EQ(0, CString("Setting.DAT").CompareNoCase("setting.dat"));
    // The second characters decide: '-' is 0x2D and 'b' is 0x62.
    EXPECT_LT(CString("a-b").Compare("ab"), 0);  // byte order, not the locale's word order

    CString s;
    EXPECT_TRUE(s.LoadString(IDS_CORE_HELLO));
    EXPECT_STREQ("Hello from the string table", s);
    EXPECT_FALSE(s.LoadString(4321));
    EXPECT_STREQ("Hello from the string table", s) << "a failed load leaves the string alone";
    // The pointer carries a resource id instead of an address, and the constructor must recognise
    // this and load the string rather than read memory there.
    EXPECT_STREQ("Hello from the string table", CString(MAKEINTRESOURCEA(IDS_CORE_HELLO)));
    // This overload takes the format itself from the string table.
    s.Format(IDS_CORE_FORMAT, 3, "x");
    EXPECT_STREQ("Value 3 of x", s);
}

TEST(CoreRect, Arithmetic) {
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
    // TopLeft returns a reference into the rectangle, so (10, 20) becomes (15, 25) while the right
    // and bottom edges stay; with a copy, r would not change.
    r.TopLeft() += CSize(5, 5);  // the corner is the rectangle's own
    EXPECT_EQ(CRect(15, 25, 110, 70), r);
    r.DeflateRect(5, 5);
    EXPECT_EQ(CRect(20, 30, 105, 65), r);
    // The intersection takes the larger left and top and the smaller right and bottom; rectangles
    // that do not meet give an empty one.
    EXPECT_EQ(CRect(20, 30, 50, 40), r & CRect(0, 0, 50, 40));
    EXPECT_TRUE((CRect(0, 0, 5, 5) & CRect(10, 10, 20, 20)).IsRectEmpty());
    CRect n(10, 10, 0, 0);
    n.NormalizeRect();
    EXPECT_EQ(CRect(0, 0, 10, 10), n);
    // The x and y values are the signed low and high words: -3 is packed as 0xFFFD and must be
    // sign-extended, not read as 65533.
    EXPECT_EQ(CPoint(-3, 4), CPoint(static_cast<DWORD>(MAKELONG(-3, 4))));
}

// Supports creation by run-time class, which needs a default constructor; the implicit one serves
// here.
class CCoreAnimal : public CObject {
    DECLARE_DYNCREATE(CCoreAnimal)
};
IMPLEMENT_DYNCREATE(CCoreAnimal, CObject)

class CCoreDog : public CCoreAnimal {
    // Gives type information without a creation function, so IsKindOf works but CreateObject
    // returns null.
    DECLARE_DYNAMIC(CCoreDog)
};
// Naming the base class here links the run-time classes into the chain that IsKindOf climbs, from
// CCoreDog through CCoreAnimal to CObject.
IMPLEMENT_DYNAMIC(CCoreDog, CCoreAnimal)

TEST(CoreObject, RuntimeClasses) {
    CCoreDog dog;
    EXPECT_STREQ("CCoreDog", dog.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CCoreAnimal)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(dog.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(RUNTIME_CLASS(CCoreAnimal), CRuntimeClass::FromName("CCoreAnimal"));

    // The caller owns the new object; deleting it through CObject works because that destructor is
    // virtual.
    CObject* made = RUNTIME_CLASS(CCoreAnimal)->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(RUNTIME_CLASS(CCoreAnimal), made->GetRuntimeClass());
    delete made;
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CCoreDog)->CreateObject()) << "not dynamically creatable";
}

}  // namespace
