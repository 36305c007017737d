// The end of the main window's start: the disk notices dressed from the skin
// or with the built-in look, and the log-in program copy among the security
// files stamped with this manager's disk identity, so that the copy a format
// writes into a security zone looks for the same disks.
#include "ExeTrailer.h"
#include "Messages.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "TrailerLayout.h"
#include "resource.h"

namespace {

// The POPUP sections of the language and skin files.
const UINT kArriveText = 16155;
const UINT kRemoveText = 16156;
const UINT kArriveTitle = 16157;
const UINT kRemoveTitle = 16158;

// The built-in look.
const int kCloseX = 127;
const int kCloseY = 8;
const COLORREF kHoverColor = 0xC80000;
const int kHoverStyle = 5;  // bold and underlined

// One font line of the skin: face, size, bold, italic, underline for the
// normal and the hover font, then their two colours.
struct PopupFont {
    CString face;
    int size = 0;
    int normalStyle = 0;
    int hoverStyle = 0;
    COLORREF normalColor = 0;
    COLORREF hoverColor = 0;
};

void ParsePopupFont(CString value, PopupFont& font) {
    font.face = CSkinDialog::NextToken(value);
    font.size = CSkinDialog::ParseInt(value);
    for (int* style : {&font.normalStyle, &font.hoverStyle}) {
        *style = 0;
        for (int bit : {1, 2, 4})
            if (CSkinDialog::ParseBool(value)) *style |= bit;
    }
    font.normalColor = CSkinDialog::ParseColor(value);
    font.hoverColor = CSkinDialog::ParseColor(value);
}

}  // namespace

CString CTollvaneDlg::DressPopupFromSkin() {
    CString section;
    section.LoadString(IDS_SECTION_POPUP);
    const CString skin = GetSkinPath();
    const CString folder = GetFileDirectory(skin);
    const auto missing = [](LPCSTR key) {
        CString fault;
        fault.Format("Skin data load error ( id = %s)", key);
        return fault;
    };

    // Backgrounds A and B, then the close button's three frames.
    const char* const pictureKeys[] = {"Arrive", "Remove", "Close"};
    CBitmap pictures[3];
    SIZE pictureSizes[3] = {};
    COLORREF keyColors[3] = {};
    int closeAt[4] = {};
    for (int i = 0; i < 3; ++i) {
        CString value = ReadIniString(section, pictureKeys[i], "", skin);
        if (value.IsEmpty()) return missing(pictureKeys[i]);
        const CString file = NextToken(value);
        CBitmap whole;
        SIZE size;
        CString fault;
        if (!LoadImageFile(folder + file, whole, &size)) {
            fault.Format("Skin image file path error ( id = %s: %s)", pictureKeys[i],
                         static_cast<LPCSTR>(file));
            return fault;
        }
        CRect part;
        ParseRect(part, value);
        // The part must lie in the image: outside it there is nothing to copy.
        fault = PlacementFault(pictureKeys[i], part, CRect(0, 0, size.cx, size.cy));
        if (!fault.IsEmpty()) return fault;
        CClientDC screen(nullptr);
        if (!CopyBitmapRect(&screen, pictures[i], whole, part.left, part.top, part.right, part.bottom)) {
            fault.Format("Skin image file path error ( id = %s: %s)", pictureKeys[i],
                         static_cast<LPCSTR>(file));
            return fault;
        }
        pictureSizes[i] = part.Size();
        if (i == 2)
            for (int& coordinate : closeAt)
                coordinate = ParseInt(value);
        keyColors[i] = ParseColor(value);
    }

    PopupFont fonts[2];  // body, title
    CRect rects[4];      // body A, body B, title A, title B
    for (UINT key = 16153; key <= 16158; ++key) {
        CString name;
        name.Format("%u", key);
        CString value = ReadIniString(section, name, "", skin);
        if (value.IsEmpty()) return missing(name);
        if (key < 16155) {
            ParsePopupFont(value, fonts[key - 16153]);
            continue;
        }
        ParseRect(rects[key - 16155], value);
        // Texts A lie on background A, texts B on background B.
        const SIZE& background = pictureSizes[(key - 16155) % 2];
        const CString fault =
            PlacementFault(name, rects[key - 16155], CRect(0, 0, background.cx, background.cy));
        if (!fault.IsEmpty()) return fault;
    }

    popup.SetSkinBitmap(&pictures[0], &pictures[1], keyColors[0], keyColors[1]);
    popup.SetCloseButton(&pictures[2], closeAt[0], closeAt[1], closeAt[2], closeAt[3], keyColors[2]);
    popup.SetTextFont(fonts[0].face, fonts[0].size, fonts[0].normalStyle, fonts[0].hoverStyle);
    popup.SetTextColors(fonts[0].normalColor, fonts[0].hoverColor);
    popup.SetTitleFont(fonts[1].face, fonts[1].size, fonts[1].normalStyle, fonts[1].hoverStyle);
    popup.SetTitleColors(fonts[1].normalColor, fonts[1].hoverColor);
    popup.SetTextRect(TRUE, rects[0]);
    popup.SetTextRect(FALSE, rects[1]);
    popup.SetTitleRect(TRUE, rects[2]);
    popup.SetTitleRect(FALSE, rects[3]);
    return CString();
}

void CTollvaneDlg::DressPopupByDefault() {
    popup.SetSkinBitmap(IDB_POPUP_BACKGROUND, IDB_POPUP_BACKGROUND, 0, 0);
    popup.SetCloseButton(IDB_POPUP_CLOSE, kCloseX, kCloseY, kCloseX, kCloseY);
    popup.SetTitleFont("Arial", 9, 0, kHoverStyle);
    popup.SetTitleColors(0, kHoverColor);
    popup.SetTextFont("Arial", 8, 0, kHoverStyle);
    popup.SetTextColors(0xFF, kHoverColor);
    BITMAP shape = {};
    CBitmap background;
    if (background.LoadBitmap(IDB_POPUP_BACKGROUND)) background.GetObject(sizeof shape, &shape);
    const CRect title(10, 40, shape.bmWidth - 10, shape.bmHeight - 25);
    const CRect body(10, 20, shape.bmWidth - 10, shape.bmHeight - 25);
    popup.SetTitleRect(TRUE, title);
    popup.SetTitleRect(FALSE, title);
    popup.SetTextRect(TRUE, body);
    popup.SetTextRect(FALSE, body);
}

void CTollvaneDlg::ApplyPopupTexts() {
    // Until the notices are set up, their set-up takes the current texts.
    if (!popupReady) return;
    popup.SetTextA(GetLanguageString(IDS_SECTION_POPUP, kArriveText),
                   GetLanguageString(IDS_SECTION_POPUP, kArriveTitle));
    popup.SetTextB(GetLanguageString(IDS_SECTION_POPUP, kRemoveText),
                   GetLanguageString(IDS_SECTION_POPUP, kRemoveTitle));
}

void CTollvaneDlg::SetUpPopupOnce() {
    // A disk event during the window's own start finds no notices yet, as before.
    if (!popupDue || popupReady || !::IsWindow(m_hWnd)) return;
    SetUpPopup(popupSkinned);
}

void CTollvaneDlg::SetUpPopup(BOOL bSkinned) {
    popupReady = true;
    popup.Create(this);
    ApplyPopupTexts();
    if (bSkinned) {
        const CString fault = DressPopupFromSkin();
        if (fault.IsEmpty()) return;
        // Half a skin would mix two looks: the whole built-in look instead,
        // and a box, unless the window told a fault of this skin already.
        ReportSkinFault(GetSkinPath(), fault);
    }
    DressPopupByDefault();
}

void CTollvaneDlg::StampSecurityCopyFile() {
    CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    if (!pApp) return;
    CopyFileList list;
    if (!pApp->GetCopyFileList(CopyFileList::kSecurity, 255, list, nullptr)) {
        pApp->ShowMessage(kMsgCopyFileList, pApp->GetError(), MB_ICONERROR);
        return;
    }
    if (list.paths.empty()) {
        pApp->ShowMessage(kMsgSecurityFileMissing, pApp->GetError(), MB_ICONERROR);
        return;
    }
    const CString& path = list.paths[0];
    unsigned char trailer[kShortTrailerSize] = {};
    DWORD done = 0;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file shorter than a trailer is no log-in program: as unreadable as a missing one.
    const bool read = file != INVALID_HANDLE_VALUE &&
                      ::SetFilePointer(file, -static_cast<LONG>(kShortTrailerSize), nullptr, FILE_END) !=
                          INVALID_SET_FILE_POINTER &&
                      ::ReadFile(file, trailer, sizeof trailer, &done, nullptr) && done == sizeof trailer;
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!read) {
        pApp->ShowMessage(kMsgSecurityFileMissing, 0, MB_ICONERROR);
        SendMessage(WM_CLOSE);
        return;
    }

    AppSettings settings = {};
    pApp->GetSettings(settings);
    if (DecipherTrailerField(trailer, kTrailerVendorSize) == settings.vendorId &&
        DecipherTrailerField(trailer + kTrailerVendorSize, kTrailerProductSize) == settings.productId)
        return;

    EncipherTrailerField(settings.vendorId, trailer, kTrailerVendorSize);
    EncipherTrailerField(settings.productId, trailer + kTrailerVendorSize, kTrailerProductSize);
    // A copy that cannot be written (read-only media, say) keeps its trailer.
    file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    if (::SetFilePointer(file, -static_cast<LONG>(kShortTrailerSize), nullptr, FILE_END) !=
        INVALID_SET_FILE_POINTER)
        ::WriteFile(file, trailer, sizeof trailer, &done, nullptr);
    ::CloseHandle(file);
}
