#pragma once
// What the log-in/out and change-password dialogs share: the list of the
// selected disk's security zones by drive letter with a locked or logged-in icon.
#include <afxwin.h>

#include <memory>
#include <utility>
#include <vector>

#include "ManagerSkinDialog.h"
#include "afxcmn.h"

class CSecurityZoneDlg : public CManagerSkinDialog {
public:
    CSecurityZoneDlg(UINT nIDTemplate, UINT nSectionId, CWnd* pParent);
    ~CSecurityZoneDlg() override;

    // The zone table of the dialog.
    int GetRowCount() const { return rowCount; }
    BOOL IsRowLoggedIn(int row) const { return row >= 0 && row < rowCount && loggedIn[row]; }
    int GetRowZone(int row) const { return row >= 0 && row < rowCount ? zoneNumbers[row] : -1; }

protected:
    // One row per security zone of the selected disk, in zone order.
    void BuildRows();
    // A 24 x 24 list with room for count icons, empty.
    BOOL CreateImageList(int count);
    // Reads the lock state of every row and adds its icon. FALSE, with the box
    // shown, at the first zone whose state cannot be read: the rows before it
    // keep theirs.
    BOOL ReadLockStates();
    // Hands the icons to the list and inserts the rows read so far as "%c:".
    void FillList(CIconListBox& list);
    // A row changed state: its flag and icon follow.
    void SetRowState(CIconListBox& list, int row, BOOL bLoggedIn);
    // The text of an edit, at most nMax characters, into a zeroed buffer of nSize bytes.
    static void ReadEdit(CWnd& edit, char* buffer, int nSize, int nMax);

    // The shown message box for a message id and the device manager's last error.
    void ShowDeviceError(int nMessageId);

    int rowCount = 0;
    unsigned char loggedIn[8] = {};
    unsigned char zoneNumbers[8] = {};
    char driveLetters[8] = {};
    CImageList imageList;
    HICON lockedIcon = nullptr;
    HICON loggedInIcon = nullptr;
};
