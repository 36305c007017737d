/*
 * Reads and writes files on disk or in memory, searches folders, and stores strings and objects in
 * archives. CFile wraps a system handle and CMemFile offers the same operations on a growing byte
 * buffer. Failures are mostly thrown as heap-allocated exceptions that carry a cause and, for
 * files, the system's error code; CFile::Open and CFileFind report by return value instead.
 * CArchive writes length-prefixed strings and builds its object format on them, so each reading
 * function must mirror its writing partner step by step.
 */
#include <afxwin.h>

#include <cstring>

// ---------------------------------------------------------------------------
// Exceptions

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

int PASCAL CFileException::OsErrorToException(LONG lOsError) {
    // Several system errors share one cause, and unlisted ones become generic. The exact code is
    // not lost: callers store it beside the cause, and GetErrorMessage prefers it.
    switch (lOsError) {
        case NO_ERROR:
            return none;
        case ERROR_FILE_NOT_FOUND:
            return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
            return badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return accessDenied;
        case ERROR_INVALID_HANDLE:
            return invalidFile;
        case ERROR_CURRENT_DIRECTORY:
            return removeCurrentDir;
        case ERROR_CANNOT_MAKE:
            return directoryFull;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return badSeek;
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return hardIO;
        case ERROR_SHARING_VIOLATION:
            return sharingViolation;
        case ERROR_LOCK_VIOLATION:
            return lockViolation;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return diskFull;
        case ERROR_HANDLE_EOF:
            return endOfFile;
        default:
            return generic;
    }
}

// Prefers the system's own text for the error code and falls back on the table below. A file name,
// if known, goes in front, as in "a.txt: Access was denied."
BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    // Indexed by m_cause, so the order must match the values of the cause constants.
    static const char* const causes[] = {"No error occurred.",
                                         "An unspecified error occurred.",
                                         "The file could not be found.",
                                         "The path is invalid.",
                                         "Too many files are open.",
                                         "Access was denied.",
                                         "The file handle is invalid.",
                                         "The current folder cannot be removed.",
                                         "The folder is full.",
                                         "Seeking failed.",
                                         "A hardware input/output error occurred.",
                                         "A sharing violation occurred.",
                                         "A locking violation occurred.",
                                         "The disk is full.",
                                         "The end of the file was reached."};
    CString reason;
    // Write passes -1 when the disk fills up without a system error, which leads straight to the
    // table.
    if (m_lOsError > 0) {
        char* text = nullptr;
        // The system allocates the text, which therefore has to go back through LocalFree. Inserts
        // are ignored because there are no arguments to fill them with.
        if (::FormatMessageA(
                FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                nullptr, static_cast<DWORD>(m_lOsError), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr) &&
            text) {
            reason = text;
            ::LocalFree(text);
            // System messages end in a line break.
            reason.TrimRight();
        }
    }
    if (reason.IsEmpty()) {
        const int n = static_cast<int>(sizeof(causes) / sizeof(causes[0]));
        // A cause outside the table is reported as generic.
        reason = causes[m_cause >= 0 && m_cause < n ? m_cause : generic];
    }
    CString message = m_strFileName.IsEmpty() ? reason : m_strFileName + ": " + reason;
    // Cuts the text to nMaxError - 1 characters and ends it with a null.
    lstrcpynA(lpszError, message, static_cast<int>(nMaxError));
    return TRUE;
}

// Thrown as a pointer to a heap object, which the handler that finally deals with it must delete.
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    // Indexed by m_cause, like the table for file errors.
    static const char* const causes[] = {"No error occurred.",
                                         "An unspecified error occurred.",
                                         "The archive is being read, not written.",
                                         "The archive ended before its data did.",
                                         "The archive is being written, not read.",
                                         "The archive holds an invalid object reference.",
                                         "The archive holds an object of an unexpected class.",
                                         "The archive holds an object of an unknown version."};
    const int n = static_cast<int>(sizeof(causes) / sizeof(causes[0]));
    lstrcpynA(lpszError, causes[m_cause >= 0 && m_cause < n ? m_cause : generic],
              static_cast<int>(nMaxError));
    return TRUE;
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
    throw new CArchiveException(cause, lpszArchiveName);
}

// ---------------------------------------------------------------------------
// CFile

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    CFileException error;
    // Turns the reported failure into an exception, since a constructor has no return value.
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    // Abort and not Close, because Close can throw and a destructor must not.
    if (m_hFile != INVALID_HANDLE_VALUE) Abort();
}

// Returns FALSE on failure, with the details in pError if one is given. The object then holds no
// open file, though m_strFileName already names the one that failed.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != INVALID_HANDLE_VALUE) Close();
    m_strFileName = lpszFileName;

    DWORD access;
    // The low two bits choose the access; anything but the two write modes opens for reading.
    switch (nOpenFlags & 3) {
        case modeWrite:
            access = GENERIC_WRITE;
            break;
        case modeReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        default:
            access = GENERIC_READ;
            break;
    }
    DWORD share;
    // These bits say what others may do meanwhile: denying writers still shares reading, and
    // denying readers still shares writing.
    switch (nOpenFlags & 0x70) {
        case shareExclusive:
            share = 0;
            break;
        case shareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        case shareDenyRead:
            share = FILE_SHARE_WRITE;
            break;
        case shareDenyNone:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        default:
            share = 0;
            break;  // compatibility mode: no sharing
    }
    DWORD disposition = OPEN_EXISTING;
    // modeCreate empties an existing file unless modeNoTruncate is added, which keeps its
    // contents. Without modeCreate the file must exist.
    if (nOpenFlags & modeCreate) disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};

    HANDLE h = ::CreateFileA(lpszFileName, access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched first, before another system call can replace it.
        const LONG err = static_cast<LONG>(::GetLastError());
        if (pError) {
            pError->m_lOsError = err;
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    return TRUE;
}

// Returns fewer bytes than asked for when the file ends first, and 0 at the end; neither is an
// error.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0) return 0;
    DWORD read = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(::GetLastError())),
                              static_cast<LONG>(::GetLastError()), m_strFileName);
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(::GetLastError())),
                              static_cast<LONG>(::GetLastError()), m_strFileName);
    // A write can succeed with fewer bytes than requested, which is treated as a full disk. There
    // is no system error to pass on, hence the -1.
    if (written != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    // Any origin other than end or current counts from the beginning.
    const DWORD method = nFrom == end ? FILE_END : nFrom == current ? FILE_CURRENT : FILE_BEGIN;
    const DWORD pos = ::SetFilePointer(m_hFile, lOff, nullptr, method);
    // The failure value 0xFFFFFFFF can also be a real position, so only the last error tells them
    // apart.
    if (pos == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<LONG>(pos);
}

DWORD CFile::GetPosition() const {
    // Moving by 0 from the current position changes nothing and returns where it is.
    const DWORD pos = ::SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    if (pos == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(::GetLastError()), m_strFileName);
    return pos;
}

DWORD CFile::GetLength() const {
    const DWORD size = ::GetFileSize(m_hFile, nullptr);
    // As in Seek, the failure value may be a genuine size, and the last error decides.
    if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR)
        AfxThrowFileException(CFileException::invalidFile, static_cast<LONG>(::GetLastError()),
                              m_strFileName);
    return size;
}

// Cuts or extends the file at the new length and leaves the position there, whatever it was
// before.
void CFile::SetLength(DWORD dwNewLen) {
    Seek(static_cast<LONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
        AfxThrowFileException(CFileException::generic, static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::Flush() {
    if (m_hFile != INVALID_HANDLE_VALUE && !::FlushFileBuffers(m_hFile))
        AfxThrowFileException(CFileException::hardIO, static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    HANDLE h = m_hFile;
    // Cleared before the handle is closed, so that the destructor does not close it a second time
    // if this throws.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(h))
        AfxThrowFileException(CFileException::generic, static_cast<LONG>(::GetLastError()), m_strFileName);
}

// Closes without reporting errors, and does nothing for a file that is not open.
void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

// Takes what follows the last separator of either kind: "C:\dir/a.txt" has them at 2 and 6 and
// gives "a.txt". Without any, last is -1 and the whole name is returned.
CString CFile::GetFileName() const {
    int last = m_strFileName.ReverseFind('\\');
    const int lastForward = m_strFileName.ReverseFind('/');
    if (lastForward > last) last = lastForward;
    return m_strFileName.Mid(last + 1);
}

// ---------------------------------------------------------------------------
// CMemFile

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(const void* lpBuffer, UINT nBufferSize)
    : m_data(static_cast<const BYTE*>(lpBuffer), static_cast<const BYTE*>(lpBuffer) + nBufferSize) {}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    const DWORD size = GetLength();
    if (m_nPosition >= size) return 0;
    // With 10 bytes and the position at 8, a request for 5 is cut to 2. The check above keeps the
    // subtraction from going below zero.
    if (nCount > size - m_nPosition) nCount = size - m_nPosition;
    std::memcpy(lpBuf, m_data.data() + m_nPosition, nCount);
    m_nPosition += nCount;
    return nCount;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    // The buffer grows only as far as needed. After a seek past the end the gap is filled with
    // zeros: 4 bytes, position 6 and 2 bytes written give a size of 8.
    if (m_nPosition + nCount > m_data.size()) m_data.resize(m_nPosition + nCount);
    std::memcpy(m_data.data() + m_nPosition, lpBuf, nCount);
    m_nPosition += nCount;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
    const LONG base = nFrom == end       ? static_cast<LONG>(GetLength())
                      : nFrom == current ? static_cast<LONG>(m_nPosition)
                                         : 0;
    // Positions before the start are refused. Those past the end are allowed: Read returns 0
    // there, and Write extends the buffer.
    if (base + lOff < 0) AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<DWORD>(base + lOff);
    return static_cast<LONG>(m_nPosition);
}

void CMemFile::SetLength(DWORD dwNewLen) {
    m_data.resize(dwNewLen);
    // Shortening pulls the position back to the new end.
    if (m_nPosition > dwNewLen) m_nPosition = dwNewLen;
}

// ---------------------------------------------------------------------------
// CFileFind

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD) {
    Close();
    if (!pstrName || !*pstrName) pstrName = "*.*";
    // The first match goes into m_next, not m_found, so the name and path functions return nothing
    // until FindNextFile is called.
    m_hContext = ::FindFirstFileA(pstrName, &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE) return FALSE;
    m_bHasNext = TRUE;
    // The folder part of the pattern, to build each match's full path.
    m_strRoot = pstrName;
    int cut = m_strRoot.ReverseFind('\\');
    const int forward = m_strRoot.ReverseFind('/');
    if (forward > cut) cut = forward;
    if (cut < 0 && m_strRoot.GetLength() >= 2 && m_strRoot[1] == ':') cut = 1;
    // The separator stays in: "C:\data\*.txt" gives "C:\data\", and "C:*.txt" gives "C:". A bare
    // pattern gives an empty root.
    m_strRoot = cut >= 0 ? m_strRoot.Left(cut + 1) : CString();
    return TRUE;
}

// Steps to the match already fetched and looks one ahead. The result says whether yet another
// follows, so on FALSE after a successful FindFile the last match is still to be handled: with a
// single match, the first call returns FALSE and GetFileName gives its name.
BOOL CFileFind::FindNextFile() {
    if (!m_bHasNext) return FALSE;
    m_found = m_next;
    m_bFound = TRUE;
    m_bHasNext = ::FindNextFileA(m_hContext, &m_next);
    return m_bHasNext;
}

void CFileFind::Close() {
    if (m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
    m_hContext = INVALID_HANDLE_VALUE;
    m_bFound = m_bHasNext = FALSE;
    m_strRoot.Empty();
}

CString CFileFind::GetFileName() const {
    return m_bFound ? CString(m_found.cFileName) : CString();
}

// The path is as complete as the pattern was; a relative pattern gives relative paths.
CString CFileFind::GetFilePath() const {
    return m_bFound ? m_strRoot + m_found.cFileName : CString();
}

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Only the last extension goes, so "a.tar.gz" gives "a.tar". A dot in first place starts no
    // extension, and ".profile" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const {
    // The size comes in two halves; a high part of 1 and a low part of 0 make 4294967296 bytes.
    return m_bFound ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

// Recognizes the entries for the folder itself and its parent, which a recursive search must skip
// to come to an end.
BOOL CFileFind::IsDots() const {
    return IsDirectory() &&
           (std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0);
}

// ---------------------------------------------------------------------------
// CArchive

CArchive& CArchive::operator<<(const CString& s) {
    // The length goes first, in the smallest form that fits. Up to 254 it takes one byte; 0xFF
    // announces a WORD, and 0xFFFF in that WORD announces a DWORD. A length of 300 is written as
    // 0xFF and then the WORD 300; 255 needs the WORD too, as its byte is the marker.
    const DWORD n = static_cast<DWORD>(s.GetLength());
    if (n < 0xFF) {
        *this << static_cast<BYTE>(n);
    } else if (n < 0xFFFF) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << n;
    }
    Write(static_cast<LPCSTR>(s), n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s) {
    BYTE b;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        n = w;
        if (w == 0xFFFF) *this >> n;
    }
    // Read into a local first, so that s keeps its old value if the archive ends too early.
    CString value;
    if (n && Read(value.GetBuffer(static_cast<int>(n)), n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // The explicit length preserves null characters inside the string.
    value.ReleaseBuffer(static_cast<int>(n));
    s = value;
    return *this;
}

// Writes the class name, the schema and then the object's own data; an empty name stands for null.
// Objects are not tracked, so one written twice is read back as two.
void CArchive::WriteObject(const CObject* pOb) {
    if (!pOb) {
        *this << CString();
        return;
    }
    const CRuntimeClass* pClass = pOb->GetRuntimeClass();
    *this << CString(pClass->m_lpszClassName) << static_cast<WORD>(pClass->m_wSchema);
    // Serialize serves both directions and is not const, hence the cast.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Rebuilds what WriteObject stored and returns a new object that the caller owns, or null if null
// was written.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    CString name;
    *this >> name;
    if (name.IsEmpty()) return nullptr;
    WORD schema;
    *this >> schema;
    CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    // The stored name must belong to a known class that can create objects and, if the caller asks
    // for one, derives from the requested class.
    if (!pClass || !pClass->m_pfnCreateObject ||
        (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested)))
        AfxThrowArchiveException(CArchiveException::badClass);
    // The versions must match exactly; older data is not converted.
    if (schema != pClass->m_wSchema) AfxThrowArchiveException(CArchiveException::badSchema);
    CObject* pOb = pClass->CreateObject();
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // A partly read object is of no use to the caller, so it is deleted before the exception
        // travels on.
        delete pOb;
        throw;
    }
    return pOb;
}
