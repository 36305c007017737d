#pragma once
// The format dialog: the user lays out the selected disk's new zones (how
// many, how large, and per zone its colour, kind, password and boot files)
// and chooses quick or full format. It touches the disk only to ask for the
// capacity and the minimum zone sizes; "Format" turns the choices into one
// FormatPlan for the format job.
#include <cstdint>
#include <vector>

#include "FormatPlan.h"
#include "ManagerSkinDialog.h"
#include "resource.h"
#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeCheckBoxItem.h"
#include "propgrid/OptionTreeColorItem.h"
#include "propgrid/OptionTreeEditItem.h"
#include "propgrid/OptionTreeRadioItem.h"

// The parent of the option tree: it only lends the tree a window and a place.
class COptionHostStatic : public CStatic {
protected:
    DECLARE_MESSAGE_MAP()
};

// One zone's rows in the option tree. The tree owns them; null where a row
// does not exist (boot rows only for zone 0, password rows only while the
// zone is a security zone).
struct ZoneOptionItems {
    COptionTreeItem* category;
    COptionTreeColorItem* color;
    COptionTreeRadioItem* zoneType;  // option 0 normal, 1 security
    COptionTreeCheckBoxItem* boot;
    COptionTreeRadioItem* bootType;  // option 0 "USB ZIP", 1 "USB HARD"
    COptionTreeEditItem* password;
    COptionTreeEditItem* confirm;
    COptionTreeEditItem* hint;
};

class CFormatDlg : public CManagerSkinDialog {
public:
    enum { IDD = IDD_FORMAT };
    enum {
        kTitleId = IDC_FORMAT_TITLE,
        kCloseId = IDC_FORMAT_CLOSE,
        kZoneCountLabelId = IDC_FORMAT_ZONE_COUNT_LABEL,
        kZoneCountId = IDC_FORMAT_ZONE_COUNT,
        kFormatOptionLabelId = IDC_FORMAT_OPTION_LABEL,
        kQuickId = IDC_FORMAT_QUICK,
        kFullId = IDC_FORMAT_FULL,
        kSliderId = IDC_FORMAT_SLIDER,
        kOptionHostId = IDC_FORMAT_OPTION_HOST,
        kFormatId = IDC_FORMAT_START,
        kCancelId = IDC_FORMAT_CANCEL,
    };

    explicit CFormatDlg(CWnd* pParent = nullptr);
    ~CFormatDlg() override;

    // The plan's zone table is the disk's current one; the rest is not read.
    void SetFormatPlan(FormatPlan plan) { formatPlan = plan; }
    FormatPlan GetFormatPlan() const { return formatPlan; }
    int IsFullFormat() const { return fullFormat ? 1 : 0; }

    // The option tree: a group of rows per zone, built from scratch (every
    // zone normal without a zone table); colours are the eight zone colours.
    void BuildOptionTree(int count, const COLORREF* colors, const ZoneInfoTable* zoneTable);
    void RebuildOptionTree(int count);
    // The tree's labels and option texts again from the current language.
    BOOL RelabelOptionTree();
    // One zone's options into its type byte, password block and (zone 0) the
    // boot fields; 0 after telling the user what is wrong with them.
    int ReadZoneOptions(unsigned char& type, ZonePasswordBlock& block, uint8_t& bootOption, int32_t& bootType,
                        const ZoneOptionItems& items, BOOL isZone0);
    // The minimum zone size in bytes for a zone kind (0 normal, 1 security)
    // and boot type (255 none); 0 after a failure, which the user is shown.
    int QueryMinZoneSize(int kind, int bootType);
    // The user's layout as a plan; 0 (the user told why) when it cannot be had.
    int BuildFormatPlan(FormatPlan& out);

    // What the dialog holds, for its owner's and the tests' reading.
    int GetZoneCount() const { return zoneCount; }
    int GetDeviceModel() const { return deviceModel; }
    const ZoneOptionItems& GetZoneItems(int zone) const { return zoneItems[zone]; }
    float GetZoneMin(int zone) const { return zoneMinimum[zone]; }
    float GetPegPos(int peg) const { return pegPositions[peg]; }
    int GetMinNormal() const { return minNormal; }
    int GetMinBoot() const { return minBoot; }
    int GetMinSecurity() const { return minSecurity; }
    COptionTree& GetOptionTree() { return optionTree; }
    CMultiSliderCtrl& GetSlider() { return zoneSlider; }

    CWnd* GetPropertyGrid() override { return &optionTree; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnUnskinnedLook(bool backgroundFailed) override;

    afx_msg void OnQuickFormat();
    afx_msg void OnFullFormat();
    afx_msg void OnFormat();
    // IDOK, whoever sends it, is the Format button: the format starts only through its WARNING.
    void OnOK() override;
    afx_msg void OnZoneCountSelected();
    afx_msg void OnOptionCommitted(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPegMoved(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ResetSlider(int count);
    void SpreadPegs(int count);
    void SetSliderLook();
    CString Text(UINT keyId);
    CString CategoryLabel(int zone);
    void AddPasswordRows(ZoneOptionItems& items);
    void RemovePasswordRows(ZoneOptionItems& items);
    void AddBootTypeRow(ZoneOptionItems& items);
    void RemoveBootTypeRow(ZoneOptionItems& items);

    COptionTree optionTree;
    int minNormal = 0;
    int minBoot = 0;
    int minSecurity = 0;
    int privateCount = 0;
    int deviceModel = 0;
    int zoneCount = -1;
    uint8_t fullFormat = 0;
    FormatPlan formatPlan;
    DWORD treeStyle = WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD treeOptions = OTO_SHADE_MARGIN | OTO_SHADE_CATEGORIES;
    ZoneOptionItems zoneItems[QV_MAX_ZONES];
    float pegPositions[QV_MAX_ZONES];
    float zoneMinimum[QV_MAX_ZONES];

    CSkinStatic zoneCountLabel;
    CSkinComboBox zoneCountBox;
    CSkinStatic formatOptionLabel;
    CSkinCommandButton quickButton;
    CSkinCommandButton fullButton;
    CMultiSliderCtrl zoneSlider;
    COptionHostStatic optionHost;
    CSkinCommandButton formatButton;
    CSkinCommandButton cancelButton;
    // The controls a skin places, and where the template has them.
    std::vector<CWnd*> skinnedControls;
    std::vector<CRect> templateRects;
};
