// Collections, files, the file finder and archives.
#include <afxtempl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Copies the strings out so that a whole array can be compared, and printed on failure, in one
// expectation.
std::vector<std::string> Items(const CStringArray& a) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(static_cast<LPCSTR>(a[i]));
    return out;
}

TEST(CoreCollections, ArraysInsertRemoveAndNeverPadWithNulls) {
    CStringArray a;
    a.Add("b");
    a.InsertAt(0, "a");
    a.InsertAt(5, "c");  // past the end: appended, no empty slots in between
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Items(a));
    // The source lies in the storage that the insertion shifts or reallocates, so its value has to
    // be secured before the elements move.
    a.InsertAt(1, a[0], 2);  // an element of the array itself
    EXPECT_EQ((std::vector<std::string>{"a", "a", "a", "b", "c"}), Items(a));
    a.RemoveAt(1, 10);  // more than there is: up to the end
    EXPECT_EQ((std::vector<std::string>{"a"}), Items(a));

    int one = 1, two = 2;
    CTypedPtrArray<CPtrArray, int*> p;
    p.Add(&one);
    // The array holds one element, so index 3 is past the end and the pointer lands at index 1,
    // with no null before it.
    p.InsertAt(3, &two);
    ASSERT_EQ(2, p.GetSize());
    EXPECT_EQ(&two, p[1]);
    for (INT_PTR i = 0; i < p.GetSize(); ++i)
        EXPECT_NE(nullptr, p.GetAt(i));

    CArray<int, int> n;
    // Unlike InsertAt, this does fill the gap: setting index 2 of an empty array gives three
    // elements, the first two zero.
    n.SetAtGrow(2, 7);
    EXPECT_EQ(3, n.GetSize());
    EXPECT_EQ(0, n[0]);
    EXPECT_EQ(2, n.GetUpperBound());
}

TEST(CoreCollections, ListPositionsSurviveRemovalOfOtherElements) {
    int v[4] = {0, 1, 2, 3};
    CPtrList list(10);
    list.AddTail(&v[1]);
    list.AddHead(&v[0]);
    // This position is kept while a node is inserted before it. The list grows as 1, then 0 1,
    // then 0 1 3, then 0 1 2 3.
    POSITION p3 = list.AddTail(&v[3]);
    list.InsertBefore(p3, &v[2]);
    EXPECT_EQ(4, list.GetCount());
    EXPECT_EQ(list.FindIndex(2), list.Find(&v[2]));

    // Remove while walking: the position was advanced before the removal.
    std::vector<int> kept;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // GetNext returns the element at pos and moves pos on, so removing the node at the saved
        // position leaves the walk intact.
        int* value = static_cast<int*>(list.GetNext(pos));
        if (*value % 2)
            list.RemoveAt(at);
        else
            kept.push_back(*value);
    }
    EXPECT_EQ((std::vector<int>{0, 2}), kept);
    EXPECT_EQ(&v[2], list.GetTail());
    EXPECT_EQ(&v[0], list.RemoveHead());
    EXPECT_EQ(1, list.GetCount());
}

TEST(CoreCollections, PointerMapLookupAndRemovalDuringIteration) {
    CMapPtrToPtr map(10);
    int keys[5];
    // Small numbers are stored as pointers. The first is 0, a null value, so Lookup has to report
    // success by its return value and not by the pointer.
    for (int i = 0; i < 5; ++i)
        map.SetAt(&keys[i], reinterpret_cast<void*>(static_cast<INT_PTR>(i)));
    void* value = nullptr;
    ASSERT_TRUE(map.Lookup(&keys[3], value));
    EXPECT_EQ(3, reinterpret_cast<INT_PTR>(value));
    // The address of value was never used as a key, so the lookup must fail.
    EXPECT_FALSE(map.Lookup(&value, value));

    std::set<INT_PTR> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        void* key;
        map.GetNextAssoc(pos, key, value);
        seen.insert(reinterpret_cast<INT_PTR>(value));
        // The position is already on the next entry when the key goes. A key met twice would fail
        // here, and one passed over would leave seen short of 5.
        EXPECT_TRUE(map.RemoveKey(key));
    }
    EXPECT_EQ(5u, seen.size());
    EXPECT_TRUE(map.IsEmpty());
}

class CoreFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps test programs that run at the same time apart. GetTempPathA ends
        // its path with a backslash, so none is added.
        dir_.Format("%sqvcore%lu", temp, GetCurrentProcessId());
        CreateDirectoryA(dir_, nullptr);
    }
    void TearDown() override {
        CFileFind finder;
        BOOL more = finder.FindFile(dir_ + "\\*.*");
        while (more) {
            // The return value tells whether another match follows, while the finder now stands on
            // the current one. The entry is therefore handled after the call, even when more is
            // FALSE.
            more = finder.FindNextFile();
            if (!finder.IsDots()) DeleteFileA(finder.GetFilePath());
        }
        // The search handle is closed first because an open one can keep the directory from being
        // removed, and the directory must be empty too.
        finder.Close();
        RemoveDirectoryA(dir_);
    }
    CString dir_;
};

TEST_F(CoreFiles, WriteSeekFromTheEndAndRead) {
    const CString path = dir_ + "\\data.bin";
    {
        // The inner block closes this exclusive handle before the file is opened again for
        // reading.
        CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        f.Write("0123456789", 10);
    }
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(10u, f.GetLength());
    // Four bytes back from the end of ten is offset 6, so the read asks for 8 bytes but gets
    // "6789".
    EXPECT_EQ(6, f.Seek(-4, CFile::end));
    char buf[8] = "";
    EXPECT_EQ(4u, f.Read(buf, sizeof(buf)));
    EXPECT_EQ(std::string("6789"), std::string(buf, 4));
    // At the end of the file Read returns 0 and does not throw.
    EXPECT_EQ(0u, f.Read(buf, sizeof(buf)));
    EXPECT_STREQ("data.bin", f.GetFileName());
    f.Close();
}

TEST_F(CoreFiles, FailuresCarryTheCauseAndAReadableMessage) {
    const CString missing = dir_ + "\\missing.dat";
    CFileException error;
    CFile f;
    // Open reports failure by its result and fills in error; the constructor used further down
    // throws instead.
    EXPECT_FALSE(f.Open(missing, CFile::modeRead, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    char text[512];
    ASSERT_TRUE(error.GetErrorMessage(text, sizeof(text)));
    EXPECT_NE(std::string::npos, std::string(text).find("missing.dat")) << text;

    const CString locked = dir_ + "\\locked.dat";
    // Stays open through the try block, so that the second open meets a file that is not shared.
    CFile first(locked, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    try {
        CFile second(locked, CFile::modeRead | CFile::shareDenyNone);
        ADD_FAILURE() << "a file held exclusively opened twice";
    } catch (CFileException* e) {
        EXPECT_EQ(CFileException::sharingViolation, e->m_cause);
        // The exception is caught by pointer, so the handler has to release it.
        e->Delete();
    }
}

TEST_F(CoreFiles, FinderReportsTheLastMatchAfterFalse) {
    // Each unnamed CFile creates an empty file and closes it at the end of the statement, hence
    // the length of 0 checked below.
    for (const char* name : {"a.txt", "b.txt", "c.log"})
        CFile(dir_ + "\\" + name, CFile::modeCreate | CFile::modeWrite);
    CFileFind finder;
    std::set<std::string> names;
    BOOL more = finder.FindFile(dir_ + "\\*.*");
    ASSERT_TRUE(more);
    while (more) {
        more = finder.FindNextFile();
        // The "*.*" pattern also returns "." and "..". Skipping them here cannot loop for ever, as
        // more was updated first.
        if (finder.IsDots()) continue;
        names.insert(static_cast<LPCSTR>(finder.GetFileName()));
        EXPECT_EQ(dir_ + "\\" + finder.GetFileName(), finder.GetFilePath());
        EXPECT_FALSE(finder.IsDirectory());
    }
    EXPECT_EQ((std::set<std::string>{"a.txt", "b.txt", "c.log"}), names);

    // The same finder is used for a new search, which replaces the finished one.
    ASSERT_TRUE(finder.FindFile(dir_ + "\\c.log"));
    EXPECT_FALSE(finder.FindNextFile()) << "one match: it is also the last";
    EXPECT_STREQ("c", finder.GetFileTitle());
    EXPECT_EQ(0u, finder.GetLength());
    EXPECT_FALSE(finder.FindFile(dir_ + "\\*.none"));
}

class CCoreRecord : public CObject {
    DECLARE_SERIAL(CCoreRecord)
public:
    COLORREF colour = 0;
    float position = 0;
    CString name;
    // Both branches must name the fields in the same order, as the stream holds values without
    // names.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << colour << position << name;
        else
            ar >> colour >> position >> name;
    }
};
IMPLEMENT_SERIAL(CCoreRecord, CObject, 1)

TEST(CoreArchive, ValuesAreStoredLittleEndianAtTheirOwnSize) {
    CMemFile file;
    {
        // The block ends the archive before the file is examined: its destructor writes out what
        // is still buffered, and until then the length could fall short of 4 + 4 + 1 = 9.
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(0x04030201) << 1.0f << static_cast<BYTE>(9);
    }
    ASSERT_EQ(9u, file.GetLength());
    BYTE bytes[9];
    file.SeekToBegin();
    file.Read(bytes, sizeof(bytes));
    // 1.0f is 0x3F800000, so its bytes are 00 00 80 3F with the lowest first.
    const BYTE expected[9] = {1, 2, 3, 4, 0x00, 0x00, 0x80, 0x3F, 9};
    EXPECT_EQ(0, memcmp(expected, bytes, sizeof(bytes)));
}

TEST(CoreArchive, RoundTripThroughMemory) {
    CMemFile file;
    CCoreRecord original;
    original.colour = RGB(1, 2, 3);
    original.position = 12.5f;
    original.name = CString('x', 300);  // a long string takes the longer length form
    {
        CArchive ar(&file, CArchive::store);
        // The record is stored twice: here through its pointer, which lets the archive create the
        // object on loading, and then by a direct Serialize, which writes just the fields. Loading
        // has to follow the same order.
        ar << 7 << &original;
        original.Serialize(ar);
    }

    // Writing left the position at the end of the file, so it is set back before the loading
    // archive starts.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    int seven = 0;
    CCoreRecord* loaded = nullptr;
    ar >> seven >> loaded;
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(7, seven);
    EXPECT_EQ(original.colour, loaded->colour);
    EXPECT_EQ(original.position, loaded->position);
    EXPECT_EQ(original.name, loaded->name);
    // The archive created this object while loading; the caller owns it.
    delete loaded;

    CCoreRecord again;
    again.Serialize(ar);
    EXPECT_EQ(original.name, again.name);
    try {
        // Everything stored has been read by now, so one more value must throw and not return
        // leftovers.
        ar >> seven;
        ADD_FAILURE() << "read past the end";
    } catch (CArchiveException* e) {
        EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
        e->Delete();
    }
}

}  // namespace
