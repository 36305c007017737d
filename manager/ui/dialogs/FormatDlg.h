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
    void SetFormatPlan(FormatPlan plan) { m_plan = plan; }
    FormatPlan GetFormatPlan() const { return m_plan; }
    int IsFullFormat() const { return m_bFullFormat ? 1 : 0; }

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
    int GetZoneCount() const { return m_nZoneCount; }
    int GetDeviceModel() const { return m_nDeviceModel; }
    const ZoneOptionItems& GetZoneItems(int zone) const { return m_items[zone]; }
    float GetZoneMin(int zone) const { return m_zoneMin[zone]; }
    float GetPegPos(int peg) const { return m_pegPos[peg]; }
    int GetMinNormal() const { return m_minNormal; }
    int GetMinBoot() const { return m_minBoot; }
    int GetMinSecurity() const { return m_minSecurity; }
    COptionTree& GetOptionTree() { return m_tree; }
    CMultiSliderCtrl& GetSlider() { return m_slider; }

    CWnd* GetPropertyGrid() override { return &m_tree; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnUnskinnedLook(bool backgroundFailed) override;

    afx_msg void OnQuickFormat();
    afx_msg void OnFullFormat();
    afx_msg void OnFormat();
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

    COptionTree m_tree;
    int m_minNormal = 0;
    int m_minBoot = 0;
    int m_minSecurity = 0;
    int m_nPrivateCount = 0;
    int m_nDeviceModel = 0;
    int m_nZoneCount = -1;
    uint8_t m_bFullFormat = 0;
    FormatPlan m_plan;
    DWORD m_dwTreeStyle = WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD m_dwTreeOptions = OTO_SHADE_MARGIN | OTO_SHADE_CATEGORIES;
    ZoneOptionItems m_items[QV_MAX_ZONES];
    float m_pegPos[QV_MAX_ZONES];
    float m_zoneMin[QV_MAX_ZONES];

    CSkinStatic m_zoneCountLabel;
    CSkinComboBox m_zoneCount;
    CSkinStatic m_formatOptionLabel;
    CSkinCommandButton m_quick;
    CSkinCommandButton m_full;
    CMultiSliderCtrl m_slider;
    COptionHostStatic m_optionHost;
    CSkinCommandButton m_format;
    CSkinCommandButton m_cancel;
    // The controls a skin places, and where the template has them.
    std::vector<CWnd*> m_skinned;
    std::vector<CRect> m_templateRects;
};
