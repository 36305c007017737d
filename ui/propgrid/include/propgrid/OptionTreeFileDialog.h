#pragma once
// The system's open and save dialogs and the shell's folder browser, with
// the request and the results kept in the object for reading afterwards.
#include "afxwin.h"

#include <commdlg.h>

#include <vector>

class COptionTreeFileDialog {
public:
    COptionTreeFileDialog();
    COptionTreeFileDialog(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                          CWnd* pParent);
    virtual ~COptionTreeFileDialog();
    COptionTreeFileDialog(const COptionTreeFileDialog&) = delete;
    COptionTreeFileDialog& operator=(const COptionTreeFileDialog&) = delete;

    // Prepares the request. The default extension is only pointed to and
    // must outlive the dialog; the file name and the filter are copied. The
    // filter is written as "description|pattern|" pairs.
    void Init(BOOL bOpen, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
              CWnd* pParent);
    // IDOK when a file was chosen, IDCANCEL on cancel or failure.
    virtual INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;
    CString GetFileDir() const;
    CString GetFileDrive() const;
    // Walks a multiple selection: each call gives one full path.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // IDOK when a folder with a file-system path was chosen. A null initial
    // folder opens the browser without a preselection.
    INT_PTR BrowseForFolder(LPCSTR lpszTitle, LPCSTR lpszInitialFolder, UINT nFlags, CWnd* pParent);
    CString GetFolderPath() const;

    // The request as it goes to the system.
    const OPENFILENAMEA& Request() const { return m_ofn; }
    BOOL IsOpen() const { return m_bOpen; }

    // The shell's callback that preselects the initial folder.
    static int CALLBACK BrowseCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

private:
    struct PathParts {
        char drive[MAX_PATH];
        char dir[MAX_PATH];
        char name[MAX_PATH];
        char ext[MAX_PATH];
    };
    BOOL SplitPath(PathParts* parts) const;

    OPENFILENAMEA m_ofn;
    BOOL m_bOpen;
    char m_szFile[MAX_PATH];
    char m_szFileTitle[MAX_PATH];
    char m_szFolder[MAX_PATH];
    // The converted filter: pairs of zero-terminated texts, then one more zero.
    std::vector<char> m_filter;
};
