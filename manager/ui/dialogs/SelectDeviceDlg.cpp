/*
 * Shows a modal list of disks and returns the index of the one picked. Choose copies the entries
 * into a dialog object, runs it and reads selectedIndex after it has closed. OnInitDialog asks for
 * the Windows platform before it fills the list, because BuildRowText words a row without drive
 * letters differently on the 95 line. A double click ends with IDOK, the skin's close button with
 * IDCANCEL.
 */
#include "SelectDeviceDlg.h"

#include <cstring>

#include "ManagerSkinDialog.h"
#include "Messages.h"
#include "TollvaneApp.h"

namespace {

const UINT kProgramIcon = 128;

// Without the application object there is no message table to ask, so a fixed English text is
// shown.
void ShowUnsupportedWindows() {
    if (CTollvaneApp* app = CTollvaneApp::GetInstance())
        app->ShowMessage(kMsgUnknownPlatform, 0, MB_ICONHAND);
    else
        AfxMessageBox("This version of Windows is not supported.", MB_ICONHAND);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelectDeviceDlg, CSkinDialog)
ON_LBN_DBLCLK(CSelectDeviceDlg::kListId, OnDblClk)
END_MESSAGE_MAP()

CSelectDeviceDlg::CSelectDeviceDlg(CWnd* pParent)
    : CSkinDialog(IDD, pParent), deviceCount(-1), selectedIndex(-1) {
    // Together with a deviceCount of -1 this is the empty state, which OnInitDialog shows as a
    // list without rows.
    memset(devices, 0, sizeof(devices));
}

void CSelectDeviceDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, list);
}

CString CSelectDeviceDlg::BuildRowText(const DeviceListEntry& entry, DWORD platformId) {
    // The letters of the zones that have one; a zone without a drive has a 0.
    CString letters;
    for (char letter : entry.driveLetters)
        if (letter) letters += letter;
    CString volume;
    // One letter E gives "Volume = (E:)" and a line break; E and F give "Volume = (E:) (F:) " and
    // a line break. With no letters the volume line is left out.
    if (letters.GetLength() == 1) {
        volume.Format("Volume = (%s:)\n", static_cast<LPCSTR>(letters));
    } else if (!letters.IsEmpty()) {
        volume = "Volume = ";
        for (int i = 0; i < letters.GetLength(); ++i) {
            CString one;
            one.Format("(%c:) ", letters[i]);
            volume += one;
        }
        volume += "\n";
    }
    // The vendor and product fields may be full, with no terminating zero. The copies are one byte
    // longer and zeroed, so %s stops at their end.
    char vendor[sizeof(entry.vendor) + 1] = {}, product[sizeof(entry.product) + 1] = {};
    memcpy(vendor, entry.vendor, sizeof(entry.vendor));
    memcpy(product, entry.product, sizeof(entry.product));
    CString identity;
    // An empty vendor leaves out the product line too.
    if (vendor[0]) identity.Format("Vendor = %s\nProduct = %s", vendor, product);
    CString row = volume;
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && volume.IsEmpty()) {
        // The 95 line lists disks whose zones have no drive yet by their SCSI address.
        row.Format("Host = %d\nTarget = %d\n", entry.hostId, entry.targetId);
    }
    return row + identity;
}

BOOL CSelectDeviceDlg::GetOsVersion(OSVERSIONINFOEXA& out) {
    memset(&out, 0, sizeof(out));
    out.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    // GetVersionExA fails for a structure size it does not know, so the shorter, older form is
    // tried next. Both forms begin with the same fields, dwPlatformId among them, so callers can
    // read that after either call.
    if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&out))) return TRUE;
    out.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&out))) return TRUE;
    ShowUnsupportedWindows();
    return FALSE;
}

BOOL CSelectDeviceDlg::OnInitDialog() {
    // This class does not derive from CManagerSkinDialog, so it sets its section's control table
    // itself, before the base's start.
    SetControlTable(FindManagerSkinTable(IDS_SECTION_DEVICE_SEL));
    CSkinDialog::OnInitDialog();

    OSVERSIONINFOEXA version;
    if (!GetOsVersion(version)) return FALSE;
    if (version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS && version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        ShowUnsupportedWindows();
        return FALSE;
    }
    const int count =
        deviceCount < 0 ? 0 : (deviceCount > QV_MAX_LIST_ENTRIES ? QV_MAX_LIST_ENTRIES : deviceCount);
    images.Create(32, 32, ILC_MASK | ILC_COLOR8, count, 1);
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(kProgramIcon) : nullptr;
    // The fallback for a null application object or an icon it cannot load. LoadIcon returns a
    // shared icon, which must not be destroyed here.
    if (!icon) icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kProgramIcon));
    // The icon is added once per row, because each row passes its own index i as the image number.
    for (int i = 0; i < count; ++i)
        images.Add(icon);
    list.SetImageList(&images);
    for (int i = 0; i < count; ++i)
        list.AddString(BuildRowText(devices[i], version.dwPlatformId), i);
    list.SetCurSel(0);
    return TRUE;
}

// A choice is made by a double click only: the keys that would end the dialog are swallowed.
BOOL CSelectDeviceDlg::PreTranslateMessage(MSG* pMsg) {
    if (IsDialogEndKey(pMsg)) return TRUE;
    return CSkinDialog::PreTranslateMessage(pMsg);
}

void CSelectDeviceDlg::OnSkinButton(UINT nControlId) {
    if (nControlId == kCloseButtonId) EndDialog(IDCANCEL);
}

void CSelectDeviceDlg::OnDblClk() {
    // Stored before the dialog ends: Choose reads it after DoModal, when the list's window no
    // longer exists.
    selectedIndex = list.GetCurSel();
    EndDialog(IDOK);
}

bool CSelectDeviceDlg::Choose(const DeviceListEntry* entries, int count, int& chosen) {
    CSelectDeviceDlg dialog;
    dialog.deviceCount = count < QV_MAX_LIST_ENTRIES ? count : QV_MAX_LIST_ENTRIES;
    memcpy(dialog.devices, entries, sizeof(DeviceListEntry) * dialog.deviceCount);
    // On any other result chosen keeps the caller's value.
    if (dialog.DoModal() != IDOK) return false;
    chosen = dialog.selectedIndex;
    return true;
}
