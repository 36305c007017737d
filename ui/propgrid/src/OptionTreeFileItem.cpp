// A row whose value is a list of file paths or one folder.
#include "propgrid/OptionTreeFileItem.h"

#include <cstdlib>

#include "propgrid/OptionTree.h"

namespace {

// Turns a list of paths into the row's text and lets the user replace that list through a folder
// or file dialog. The option bits decide both which dialog opens and which part of each path is
// shown. Drawing asks for the display text, which is built path by path from the stored selection.
// An accepted dialog empties the selection, refills it and resizes the row, using the height
// recorded at creation as the lower limit. The row must therefore belong to a tree and have its
// normal height before it is created.
struct Parts {
    char drive[MAX_PATH], dir[MAX_PATH], name[MAX_PATH], ext[MAX_PATH];
};

Parts Split(const CString& path) {
    Parts parts;
    _splitpath(path, parts.drive, parts.dir, parts.name, parts.ext);
    return parts;
}

// The part of a path that each display option shows; FALSE when it shows
// nothing for this path.
BOOL LineOf(DWORD option, const CString& path, CString& line) {
    switch (option) {
    case OTFI_FULLPATH:
        line = path;
        return TRUE;
    case OTFI_DIRECTORY: {
        const Parts parts = Split(path);
        // The directory keeps its drive and closing backslash: C:\docs\a.txt gives C:\docs\.
        line = CString(parts.drive) + parts.dir;
        return TRUE;
    }
    case OTFI_DRIVE:
        line = Split(path).drive;
        return TRUE;
    default: {
        // The three name forms show only what the file system has.
        CFileFind finder;
        if (!finder.FindFile(path)) return FALSE;
        // CFileFind fills in the name details only after FindNextFile, so this call must come
        // before the getters even for a single file. Its result merely tells whether more matches
        // follow.
        finder.FindNextFile();
        if (option == OTFI_NAME) line = finder.GetFileName();
        else if (option == OTFI_TITLE)
            line = finder.GetFileTitle();
        else {
            const Parts parts = Split(finder.GetFileName());
            // _splitpath leaves the dot on the extension; skipping one character turns ".txt" into
            // "txt". A name without an extension gives an empty line but still counts as shown.
            line = parts.ext[0] ? parts.ext + 1 : "";
        }
        return TRUE;
    }
    }
}

}  // namespace

COptionTreeFileItem::COptionTreeFileItem() : m_strTitle("Select Folder") {
    SetItemKind(OT_ITEM_FILE);
}

BOOL COptionTreeFileItem::CreateFileItem(LPCSTR lpszPath, LPCSTR lpszDefExt, LPCSTR lpszFilter, DWORD dwOptions,
                                         DWORD dwDialogFlags) {
    if (!GetTree()) return FALSE;
    m_dwOptions = dwOptions;
    m_dwDialogFlags = dwDialogFlags;
    m_selection.Add(lpszPath ? lpszPath : "");
    m_strDefExt = lpszDefExt;
    m_strFilter = lpszFilter;
    // The height at creation becomes the floor to which ActivateWindow returns when a later
    // selection needs less room.
    m_nMinHeight = GetHeight();
    return TRUE;
}

void COptionTreeFileItem::SetFileOption(DWORD dwBit, int on) {
    // Only the value 1 sets the bit. Any other value, 2 or -1 included, clears it.
    if (on == 1) m_dwOptions |= dwBit;
    else
        m_dwOptions &= ~dwBit;
}

void COptionTreeFileItem::SetDialogFlag(DWORD dwBit, int on) {
    if (on == 1) m_dwDialogFlags |= dwBit;
    else
        m_dwDialogFlags &= ~dwBit;
}

CString COptionTreeFileItem::GetDisplayText() const {
    // Listed by precedence: the first bit found set wins and the others are ignored, so
    // OTFI_FULLPATH together with OTFI_NAME shows full paths. With none of them set the row shows
    // kNoSelection.
    static const DWORD order[] = {OTFI_FULLPATH, OTFI_NAME, OTFI_TITLE, OTFI_EXTENSION, OTFI_DIRECTORY, OTFI_DRIVE};
    DWORD option = 0;
    for (DWORD bit : order)
        if (m_dwOptions & bit) {
            option = bit;
            break;
        }
    CString text;
    if (option) {
        const INT_PTR count = m_selection.GetSize();
        for (INT_PTR i = 0; i < count; ++i) {
            CString line;
            if (!LineOf(option, m_selection[i], line)) continue;
            text += line;
            if (i != count - 1) text += "\n";
        }
    }
    return text.IsEmpty() ? CString(kNoSelection) : text;
}

void COptionTreeFileItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (!GetTree()) return;
    const ValueDCState saved = PrepareValueDC(pDC);
    CRect rect(*valueRect);
    rect.left += 1;
    rect.top += 1;
    pDC->DrawText(GetDisplayText(), &rect, DT_VCENTER);
    RestoreValueDC(pDC, saved);
}

void COptionTreeFileItem::ActivateWindow() {
    // The dialogs start from the first stored path, copied here because the selection is emptied
    // before it is refilled.
    const CString initial = m_selection.GetSize() ? m_selection[0] : CString();
    COptionTree* tree = GetTree();
    INT_PTR result = IDCANCEL;
    int count = 0;
    if (m_dwOptions & OTFI_FOLDER) {
        result = m_dialog.BrowseForFolder(m_strTitle, initial, m_dwDialogFlags, tree);
        if (result == IDOK) {
            m_selection.RemoveAll();
            m_selection.Add(m_dialog.GetFolderPath());
            count = 1;
        }
    } else {
        // An empty extension or filter goes to the dialog as a null pointer rather than as an
        // empty string.
        m_dialog.Init((m_dwOptions & OTFI_OPEN) != 0, m_strDefExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strDefExt),
                      initial, m_dwDialogFlags, m_strFilter.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strFilter),
                      tree);
        result = m_dialog.DoModal();
        if (result == IDOK) {
            // Cleared only after OK, so cancelling keeps the earlier paths.
            m_selection.RemoveAll();
            for (POSITION pos = m_dialog.GetStartPosition(); pos;) {
                m_selection.Add(m_dialog.GetNextPathName(pos));
                ++count;
            }
        }
    }
    if (result == IDOK) {
        LOGFONT lf = {};
        if (CFont* font = COptionTree::GetSharedFont()) font->GetLogFont(&lf);
        const int h = std::abs(static_cast<int>(lf.lfHeight));
        // Each path is given the font height plus 3 pixels. With lfHeight -11 and three files that
        // is 14 * 3 = 42; over a minimum of 20 the row becomes 47 high and its label moves to the
        // top. Without a shared font h is 0 and each path counts for 3.
        if ((h + 3) * count > m_nMinHeight) {
            SetHeight((h + 3) * count + 5);
            SetLabelAtTop(1);
        } else {
            SetHeight(m_nMinHeight);
            SetLabelAtTop(0);
        }
    }
    if (tree) tree->Relayout();
}
