// The system's open and save dialogs and the shell's folder browser.
#include "propgrid/OptionTreeFileDialog.h"

#include <shlobj.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "propgrid/OptionTreeSystem.h"

namespace {

// The record goes out in its older size (up to the template name) to
// systems before version 5, which refuse the longer one.
constexpr DWORD kOldRecordSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);
#if defined(_WIN64)
static_assert(kOldRecordSize == 136 && sizeof(OPENFILENAMEA) == 152, "OPENFILENAMEA sizes");
#else
static_assert(kOldRecordSize == 76 && sizeof(OPENFILENAMEA) == 88, "OPENFILENAMEA sizes");
#endif

// The last occurrence of c in s, stepping whole characters; NULL when none.
LPCSTR LastChar(LPCSTR s, char c) {
    LPCSTR found = nullptr;
    for (LPCSTR p = s; *p; p = ::CharNextA(p))
        if (*p == c) found = p;
    return found;
}

// The first delimiter at or after p, or the terminating zero.
LPCSTR NextDelimiter(LPCSTR p, char delimiter) {
    while (*p && *p != delimiter) p = ::CharNextA(p);
    return p;
}

}  // namespace

COptionTreeFileDialog::COptionTreeFileDialog() : m_ofn(), m_bOpen(FALSE), m_szFile(), m_szFileTitle(), m_szFolder() {}

COptionTreeFileDialog::COptionTreeFileDialog(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                                             LPCSTR lpszFilter, CWnd* pParent)
    : COptionTreeFileDialog() {
    // Zeroed first like the default form: the system must never see stale
    // hook, template or folder pointers.
    Init(bOpen, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParent);
}

COptionTreeFileDialog::~COptionTreeFileDialog() = default;

void COptionTreeFileDialog::Init(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                                 LPCSTR lpszFilter, CWnd* pParent) {
    m_bOpen = bOpen;
    m_ofn.lpstrDefExt = lpszDefExt;
    if (lpszFileName) {
        // A name that does not fit the buffer is no name at all: a cut path
        // would name another file.
        if (std::strlen(lpszFileName) < sizeof(m_szFile)) lstrcpynA(m_szFile, lpszFileName, sizeof(m_szFile));
        else
            m_szFile[0] = '\0';
    }
    m_ofn.lpstrFile = m_szFile;
    m_ofn.nMaxFile = sizeof(m_szFile);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszFilter) {
        m_filter.assign(lpszFilter, lpszFilter + std::strlen(lpszFilter));
        m_filter.push_back('\0');
        // Whole characters: the trail byte of a double-byte character may be '|'.
        char* const end = m_filter.data() + m_filter.size() - 1;
        for (char* p = m_filter.data(); p < end;) {
            char* const next = ::CharNextA(p);
            if (*p == '|') *p = '\0';
            p = next;
        }
        // The list ends with two zeros also when the text lacks its closing
        // '|'; the system reads pairs until it meets an empty text.
        if (m_filter.size() < 2 || m_filter[m_filter.size() - 2] != '\0') m_filter.push_back('\0');
        m_ofn.lpstrFilter = m_filter.data();
    }
    if (pParent) m_ofn.hwndOwner = AfxGetSafeHwnd(pParent);
}

INT_PTR COptionTreeFileDialog::DoModal() {
    const BYTE major = LOBYTE(LOWORD(OptionTreeGetVersion()));
    m_ofn.lStructSize = major < 5 ? kOldRecordSize : static_cast<DWORD>(sizeof(OPENFILENAMEA));
    const BOOL chosen = OptionTreeGetFileName(m_bOpen, &m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString COptionTreeFileDialog::GetPathName() const {
    return CString(m_szFile);
}

CString COptionTreeFileDialog::GetFileName() const {
    return CString(m_szFileTitle);
}

BOOL COptionTreeFileDialog::SplitPath(PathParts* parts) const {
    if (!m_ofn.lpstrFile) return FALSE;
    _splitpath(m_ofn.lpstrFile, parts->drive, parts->dir, parts->name, parts->ext);
    return TRUE;
}

CString COptionTreeFileDialog::GetFileTitle() const {
    PathParts parts;
    return SplitPath(&parts) ? CString(parts.name) : CString();
}

CString COptionTreeFileDialog::GetFileExt() const {
    PathParts parts;
    if (!SplitPath(&parts) || !parts.ext[0]) return CString();
    return CString(parts.ext + 1);
}

CString COptionTreeFileDialog::GetFileDir() const {
    PathParts parts;
    if (!SplitPath(&parts)) return CString();
    return CString(parts.drive) + parts.dir;
}

CString COptionTreeFileDialog::GetFileDrive() const {
    PathParts parts;
    return SplitPath(&parts) ? CString(parts.drive) : CString();
}

POSITION COptionTreeFileDialog::GetStartPosition() const {
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString COptionTreeFileDialog::GetNextPathName(POSITION& pos) const {
    LPCSTR buffer = m_ofn.lpstrFile;
    LPCSTR p = reinterpret_cast<LPCSTR>(pos);
    if (!buffer || !p) {
        pos = nullptr;
        return CString();
    }
    const char delimiter = (m_ofn.Flags & OFN_EXPLORER) ? '\0' : ' ';
    if (p == buffer) {
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
            pos = nullptr;
            return CString(buffer);
        }
        p = NextDelimiter(buffer, delimiter);
        if (*p == delimiter) ++p;
        if (*p == '\0') {
            // One file chosen: the buffer holds its whole path.
            pos = nullptr;
            return CString(buffer);
        }
    }

    CString folder(buffer);
    if (delimiter == ' ') folder = CString(buffer, static_cast<int>(NextDelimiter(buffer, ' ') - buffer));

    LPCSTR end = NextDelimiter(p, delimiter);
    const CString name(p, static_cast<int>(end - p));
    if (delimiter == ' ' && *end == '\0') {
        pos = nullptr;
    } else {
        ++end;  // past the delimiter
        pos = *end ? reinterpret_cast<POSITION>(const_cast<LPSTR>(end)) : nullptr;
    }

    LPCSTR slash = LastChar(folder, '\\');
    if (!slash) slash = LastChar(folder, '/');
    if (!folder.IsEmpty() && slash && slash[1] == '\0') return folder + name;
    return folder + "\\" + name;
}

int CALLBACK COptionTreeFileDialog::BrowseCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED && lpData) ::SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

INT_PTR COptionTreeFileDialog::BrowseForFolder(LPCSTR lpszTitle, LPCSTR lpszInitialFolder, UINT nFlags,
                                               CWnd* pParent) {
    INT_PTR result = IDCANCEL;
    IMalloc* allocator = nullptr;
    if (FAILED(OptionTreeGetShellMalloc(&allocator)) || !allocator) return result;
    BROWSEINFOA bi = {};
    bi.hwndOwner = pParent ? pParent->GetSafeHwnd() : nullptr;
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = m_szFolder;
    bi.lpszTitle = lpszTitle;
    bi.ulFlags = nFlags;
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(lpszInitialFolder);
    if (LPITEMIDLIST list = OptionTreeBrowseForFolder(&bi)) {
        if (OptionTreeGetPathFromIDList(list, m_szFolder)) result = IDOK;
        allocator->Free(list);
    }
    allocator->Release();
    return result;
}

CString COptionTreeFileDialog::GetFolderPath() const {
    return CString(m_szFolder);
}
