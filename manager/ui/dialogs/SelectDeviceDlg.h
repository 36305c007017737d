#pragma once
// The choice among several attached disks of our identity: one row per disk
// with the program icon, its drive letters (or its host and target on the 95
// line, where a disk may have none) and its vendor and product. A double click
// chooses; closing the dialog chooses nothing.
#include "DeviceLibrary.h"
#include <skin/SkinDialog.h>

class CSelectDeviceDlg : public CSkinDialog {
public:
    enum { IDD = 134 };
    static constexpr UINT kListId = 302;
    static constexpr UINT kCloseButtonId = 301;

    explicit CSelectDeviceDlg(CWnd* pParent = nullptr);

    // The row of one disk as the platform (VER_PLATFORM_WIN32_WINDOWS or _NT) shows it.
    static CString BuildRowText(const DeviceListEntry& entry, DWORD platformId);
    // The platform's version record: the extended form first, then the basic
    // one; with neither, message 16426 and FALSE.
    static BOOL GetOsVersion(OSVERSIONINFOEXA& out);
    // The device manager's chooser: the dialog over the entries, run modally.
    static bool Choose(const DeviceListEntry* entries, int count, int& chosen);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSkinButton(UINT nControlId) override;

    DeviceListEntry devices[QV_MAX_LIST_ENTRIES];
    int deviceCount;
    int selectedIndex;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDblClk();
    DECLARE_MESSAGE_MAP()

    CIconListBox list;
    CImageList images;
};
