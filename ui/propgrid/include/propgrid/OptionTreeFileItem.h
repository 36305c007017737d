#pragma once
// A row whose value is a list of file paths or one folder: activating it runs
// the open or save dialog or the folder browser at once, and the row grows to
// one line per chosen path. It has no window of its own.
#include "propgrid/OptionTreeFileDialog.h"
#include "propgrid/OptionTreeItem.h"

// File options of the item.
#define OTFI_FOLDER 0x8000      // the folder browser instead of the file dialog
#define OTFI_OPEN 0x20000       // open dialog (clear: save dialog)
#define OTFI_FULLPATH 0x40000   // show each path whole
#define OTFI_NAME 0x400         // the name with extension of each existing file
#define OTFI_TITLE 0x200        // the name without extension of each existing file
#define OTFI_EXTENSION 0x100    // the extension of each existing file
#define OTFI_DIRECTORY 0x800    // drive and folder of each path
#define OTFI_DRIVE 0x1000       // the drive of each path

class COptionTreeFileItem : public COptionTreeItem {
public:
    COptionTreeFileItem();

    // FALSE (nothing stored) before the item is in a tree.
    BOOL CreateFileItem(LPCSTR lpszPath, LPCSTR lpszDefExt, LPCSTR lpszFilter, DWORD dwOptions,
                        DWORD dwDialogFlags);

    BOOL GetFileOption(DWORD dwBit) const { return (m_dwOptions & dwBit) != 0; }
    void SetFileOption(DWORD dwBit, int on);
    BOOL GetDialogFlag(DWORD dwBit) const { return (m_dwDialogFlags & dwBit) != 0; }
    void SetDialogFlag(DWORD dwBit, int on);
    void SetDialogFlags(DWORD dwFlags) { m_dwDialogFlags = dwFlags; }
    DWORD GetDialogFlags() const { return m_dwDialogFlags; }
    void AddSelection(LPCSTR lpszPath) { m_selection.Add(lpszPath); }
    const CStringArray& GetSelection() const { return m_selection; }
    void SetDefaultExtension(LPCSTR lpszExt) { m_strDefExt = lpszExt; }
    CString GetDefaultExtension() const { return m_strDefExt; }
    void SetFilter(LPCSTR lpszFilter) { m_strFilter = lpszFilter; }
    CString GetFilter() const { return m_strFilter; }
    void SetDialogTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetDialogTitle() const { return m_strTitle; }

    // The last dialog run.
    POSITION GetStartPosition() const { return m_dialog.GetStartPosition(); }
    CString GetNextPathName(POSITION& pos) const { return m_dialog.GetNextPathName(pos); }
    CString GetPathName() const { return m_dialog.GetPathName(); }
    CString GetFileName() const { return m_dialog.GetFileName(); }
    CString GetFileTitle() const { return m_dialog.GetFileTitle(); }
    CString GetFileExt() const { return m_dialog.GetFileExt(); }
    CString GetFileDir() const { return m_dialog.GetFileDir(); }
    CString GetFileDrive() const { return m_dialog.GetFileDrive(); }
    CString GetFolderPath() const { return m_dialog.GetFolderPath(); }

    // The value as the row shows it, one line per path.
    CString GetDisplayText() const;

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

private:
    DWORD m_dwOptions = 0;
    DWORD m_dwDialogFlags = 0;
    int m_nMinHeight = 0;
    COptionTreeFileDialog m_dialog;
    CStringArray m_selection;
    CString m_strDefExt;
    CString m_strFilter;
    CString m_strTitle;
};
