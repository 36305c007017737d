/*
 * Lists the skins found on disk, previews the highlighted one and keeps it as the choice.
 * OnInitDialog walks the skin folders twice, first to count the .ini files that have a Title and
 * then to load them as records, listed after a "No Skin" item. The start and each later selection
 * go through ShowSkinInfo, which sets selected and selectedUsable together. OnApply only tests
 * selectedUsable and closes with IDOK; it does not put the skin in use itself.
 */
#include "SkinChooserDlg.h"

#include "Messages.h"
#include "resource.h"

namespace {

const char kNoSkin[] = "No Skin";

// A file, not a folder: an empty Screenshot value names the skin's folder itself.
bool IsFile(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing key or file gives an empty text. The size includes the terminating zero, so a size of
// 10 returns at most 9 characters and a longer value is cut.
CString ReadInfo(LPCSTR key, int size, const CString& file) {
    CString value;
    ::GetPrivateProfileStringA("SKIN_INFO", key, "", value.GetBuffer(size), size, file);
    value.ReleaseBuffer();
    return value;
}

// Calls visit(path) for every file of folder\*.ini, folders left out.
template <class Visit>
void ForEachIni(const CString& folder, Visit visit) {
    WIN32_FIND_DATAA found;
    // The folder comes without a trailing backslash, so one is added here and again for each path:
    // the search returns bare file names.
    HANDLE search = ::FindFirstFileA(folder + "\\*.ini", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // FindFirstFileA has already filled found with the first match, so the body runs before the
    // next one is fetched.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(folder + "\\" + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinChooserDlg, CManagerSkinDialog)
ON_LBN_SELCHANGE(IDC_SKIN_LIST, OnSkinSelected)
ON_BN_CLICKED(IDC_SKIN_APPLY, OnApply)
ON_BN_CLICKED(IDC_SKIN_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CSkinChooserDlg::CSkinChooserDlg(CWnd* pParent)
    : CManagerSkinDialog(IDD_SKIN_CHOOSER, IDS_SECTION_SKIN, pParent) {}

void CSkinChooserDlg::DoDataExchange(CDataExchange* pDX) {
    CManagerSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SKIN_PICTURE, picture);
    DDX_Control(pDX, IDC_SKIN_LIST, list);
    DDX_Control(pDX, IDC_SKIN_INFO, info);
    DDX_Control(pDX, IDC_SKIN_CANCEL, cancelButton);
    DDX_Control(pDX, IDC_SKIN_APPLY, applyButton);
}

// skinDir must end with a backslash, because the pattern and the folder names are appended
// directly. The paths given to visit have none at their end, as ForEachIni expects.
template <class Visit>
void CSkinChooserDlg::ForEachSkinFolder(const CString& skinDir, Visit visit) {
    // An empty directory would turn the pattern into a bare "*" and search the current directory.
    if (skinDir.IsEmpty()) return;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(skinDir + "*", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // These two entries stand for the directory itself and its parent, whose .ini files would
        // otherwise be taken for skins.
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        visit(skinDir + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

// Applies the same test as LoadSkins, a Title that is not empty, so the count fits the number of
// records to reserve.
int CSkinChooserDlg::CountSkins(const CString& folder) {
    int count = 0;
    ForEachIni(folder, [&](const CString& file) {
        if (!ReadInfo("Title", 256, file).IsEmpty()) ++count;
    });
    return count;
}

void CSkinChooserDlg::LoadSkins(const CString& folder) {
    ForEachIni(folder, [&](const CString& file) {
        SkinInfo record = {};
        // lstrcpynA cuts a path that is too long and still ends it with a zero.
        lstrcpynA(record.skinPath, file, sizeof(record.skinPath));
        const auto read = [&](LPCSTR key, char* buffer, int size) {
            ::GetPrivateProfileStringA("SKIN_INFO", key, "", buffer, size, file);
        };
        read("Title", record.title, sizeof(record.title));
        // Leaves only this call of the lambda: the file is passed over and the search goes on with
        // the next one.
        if (!record.title[0]) return;
        read("Author", record.author, sizeof(record.author));
        read("Comment", record.comment, sizeof(record.comment));
        read("Homepage", record.homepage, sizeof(record.homepage));
        read("Screenshot", record.screenshot, sizeof(record.screenshot));
        read("Version", record.version, sizeof(record.version));
        skins.push_back(record);
    });
}

BOOL CSkinChooserDlg::OnInitDialog() {
    StartSkin({&list, &picture, &info, &applyButton, &cancelButton});

    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString skinDir = pApp ? pApp->GetSkinDir() : CString();
    skinCount = 0;
    ForEachSkinFolder(skinDir, [&](const CString& folder) { skinCount += CountSkins(folder); });
    // Added before the skins, so that skins[i] belongs to item i + 1, which the search for the
    // current skin relies on.
    list.AddString(kNoSkin);
    if (skinCount > 0) {
        // A skin added between the two passes is listed too: the records grow as needed.
        skins.reserve(skinCount);
        ForEachSkinFolder(skinDir, [&](const CString& folder) { LoadSkins(folder); });
        for (const SkinInfo& skin : skins)
            list.AddString(skin.title);
        list.SetCurSel(0);
    }

    // Stays at "No Skin" unless a loaded title equals the current skin's. A match at skins[2]
    // gives item 3.
    int item = 0;
    if (!skins.empty() && pApp) {
        SkinInfo current = {};
        pApp->GetSkinInfo(current);
        for (size_t i = 0; i < skins.size(); ++i) {
            if (strcmp(skins[i].title, current.title) == 0) {
                item = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    // Called directly because SetCurSel sends no LBN_SELCHANGE, so OnSkinSelected would not run
    // for the first selection.
    ShowSkinInfo(item);
    list.SetCurSel(item);
    CenterWindow();
    return TRUE;
}

void CSkinChooserDlg::ShowSkinInfo(int nItem) {
    CString text;
    if (nItem >= 0 && nItem < list.GetCount()) list.GetText(nItem, text);
    // Covers item 0 and also -1, which GetCurSel returns when nothing is selected. The zeroed
    // record stands for no skin and counts as usable, so Apply accepts it.
    if (nItem <= 0) {
        picture.SetBitmapId(IDB_NO_SKIN);
        info.SetText(kNoSkin);
        memset(&selected, 0, sizeof(selected));
        selectedUsable = true;
        picture.DrawImage();
        return;
    }
    // Of two skins with one title, the one loaded last.
    int k = -1;
    for (size_t i = 0; i < skins.size(); ++i)
        if (text.Compare(skins[i].title) == 0) k = static_cast<int>(i);
    // A text that matches no title falls back to the first record; with no records at all the
    // former choice stays.
    if (k < 0) {
        if (skins.empty()) return;
        k = 0;
    }
    // The highlighted skin is the choice, whether or not it can be shown:
    // Apply takes it, or says that it cannot be used.
    const SkinInfo& record = skins[k];
    selected = record;
    // Keeps the outcome for OnApply, which does not test the skin again.
    selectedUsable = ShowSkinPreview(record);
    if (selectedUsable) return;
    // No picture of another skin stays beside this one's name.
    picture.SetBitmapId(0);
    picture.DrawImage();
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    info.SetText(pApp ? pApp->GetMessageText(kMsgSkinUnusable) : CString());
}

// Reads the .ini file afresh instead of the loaded record, so a file that has since vanished or
// lost its Title gives FALSE. It also gives FALSE when neither picture can be loaded.
BOOL CSkinChooserDlg::ShowSkinPreview(const SkinInfo& record) {
    const CString file = record.skinPath;
    const CString title = ReadInfo("Title", 256, file);
    if (title.IsEmpty()) return FALSE;
    const CString author = ReadInfo("Author", 256, file);
    const CString comment = ReadInfo("Comment", 260, file);
    const CString homepage = ReadInfo("Homepage", 100, file);
    const CString screenshot = ReadInfo("Screenshot", 260, file);
    const CString version = ReadInfo("Version", 10, file);

    const CString folder = file.Left(file.ReverseFind('\\') + 1);
    // IsFile comes first, so SetImageFile is not called with a folder or a missing path.
    BOOL shown = IsFile(folder + screenshot) && picture.SetImageFile(folder + screenshot);
    if (!shown) {
        // No screenshot to show: the main window's background stands in for it.
        CString main = ReadIniString("TOLLVANE", "main", "", file);
        const CString background = folder + NextToken(main);
        shown = IsFile(background) && picture.SetImageFile(background);
    }
    // Returns before the details are written; ShowSkinInfo then clears the picture and puts its
    // own message in the info field.
    if (!shown) return FALSE;
    picture.DrawImage();
    CString details;
    details.Format("Title:%s%sAuthor:%s%sComment:%s%sHomepage:%s%sVersion:%s", static_cast<LPCSTR>(title),
                   "\r\n", static_cast<LPCSTR>(author), "\r\n", static_cast<LPCSTR>(comment), "\r\n",
                   static_cast<LPCSTR>(homepage), "\r\n", static_cast<LPCSTR>(version));
    info.SetText(details);
    return TRUE;
}

void CSkinChooserDlg::OnSkinSelected() {
    ShowSkinInfo(list.GetCurSel());
}

void CSkinChooserDlg::OnApply() {
    // The box is shown and the dialog stays open, so that another skin or "No Skin" can still be
    // picked.
    if (!selectedUsable) {
        CTollvaneApp* pApp = CTollvaneApp::GetInstance();
        if (pApp) pApp->ShowMessage(kMsgSkinUnusable, 0, MB_ICONERROR);
        return;
    }
    // The selected record stays in the object after the window closes, where the code that ran the
    // dialog can read it.
    OnOK();
}
