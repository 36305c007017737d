/*
 * Runs the format dialog from the disk's current zone table to a finished FormatPlan. OnInitDialog
 * turns the table in formatPlan, which must be set before the dialog opens, into peg positions and
 * minimum sizes in MB, then fills the slider and the option tree from them. Later edits arrive as
 * notifications, whose handlers keep pegPositions, zoneMinimum and zoneItems in step with what is
 * on screen. OnFormat reads those arrays and the tree rows into a new plan, asks for confirmation
 * and only then replaces formatPlan. Private zones are counted but kept off the slider and the
 * tree, and are copied behind the user's zones at the end.
 */
#include "FormatDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Messages.h"
#include <skin/SkinFormat.h>
#include "TollvaneApp.h"

namespace {

// Minimum sizes are queried in bytes while the slider works in MB, so each minimum is divided by
// this on its way into zoneMinimum.
constexpr float kBytesPerMB = 1048576.0f;

// The keys of the zone rows in the language file's FORMAT section; the
// string table holds the same ids with the English texts.
enum : UINT {
    kTextCategory = 16101,
    kTextColor = 16102,
    kTextZoneType = 16103,
    kTextNormal = 16104,
    kTextSecurity = 16105,
    kTextBoot = 16106,
    kTextBootType = 16107,
    kTextEnable = 16108,
    kTextDisable = 16109,
    kTextUsbZip = 16110,
    kTextUsbHard = 16111,
    kTextPassword = 16112,
    kTextConfirm = 16113,
    kTextHint = 16114,
};

// The copy-file list's kind and boot variant of each minimum.
enum { kKindNormal = 0, kKindSecurity = 1, kBootFilesWanted = 0 };

// Hands the item back under its own type, so a caller can store it in ZoneOptionItems and go on to
// create its window part, which the callers do only after the insertion.
template <typename Item>
Item* Insert(COptionTree& tree, Item* item, COptionTreeItem* parent, const CString& label) {
    item->SetLabelText(label);
    tree.InsertItem(item, parent);
    return item;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionHostStatic, CStatic)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFormatDlg, CManagerSkinDialog)
ON_BN_CLICKED(kQuickId, OnQuickFormat)
ON_BN_CLICKED(kFullId, OnFullFormat)
ON_BN_CLICKED(kFormatId, OnFormat)
ON_BN_CLICKED(kCancelId, OnCancelButton)
ON_CBN_SELENDOK(kZoneCountId, OnZoneCountSelected)
ON_NOTIFY(static_cast<UINT>(OTN_ITEM_CHANGED), kOptionHostId, OnOptionCommitted)
ON_NOTIFY(MSN_PEGMOVED, kSliderId, OnPegMoved)
END_MESSAGE_MAP()

CFormatDlg::CFormatDlg(CWnd* pParent) : CManagerSkinDialog(IDD, IDS_SECTION_FORMAT, pParent, kFormTitle) {
    // Null marks a row that does not exist, and the handlers test for it, so the pointers must be
    // null before the first tree is built.
    memset(zoneItems, 0, sizeof(zoneItems));
    std::fill(std::begin(pegPositions), std::end(pegPositions), 0.0f);
    std::fill(std::begin(zoneMinimum), std::end(zoneMinimum), 0.0f);
}

// After a confirmed format the plan holds the typed passwords, so they are wiped with the dialog.
// An owner that wants the plan must take its copy through GetFormatPlan before then.
CFormatDlg::~CFormatDlg() {
    WipePasswords(formatPlan);
}

void CFormatDlg::DoDataExchange(CDataExchange* pDX) {
    CManagerSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kZoneCountLabelId, zoneCountLabel);
    DDX_Control(pDX, kZoneCountId, zoneCountBox);
    DDX_Control(pDX, kFormatOptionLabelId, formatOptionLabel);
    DDX_Control(pDX, kQuickId, quickButton);
    DDX_Control(pDX, kFullId, fullButton);
    DDX_Control(pDX, kSliderId, zoneSlider);
    DDX_Control(pDX, kOptionHostId, optionHost);
    DDX_Control(pDX, kFormatId, formatButton);
    DDX_Control(pDX, kCancelId, cancelButton);
}

BOOL CFormatDlg::OnInitDialog() {
    StartDialog();

    CTollvaneApp* app = CTollvaneApp::GetInstance();
    privateCount = 0;
    zoneCount = formatPlan.zones.count;
    deviceModel = app->GetDeviceModel();
    // Model 0 ends the dialog before any slider or tree is set up.
    if (deviceModel == 0) {
        AfxMessageBox("Unknown Device Model!", MB_ICONHAND);
        OnCancel();
        return FALSE;
    }

    // The current layout on the slider: each zone's width in MB, cumulated.
    float total = 0;
    // An empty table still gives one zone to lay out. No minimum is queried then, so all of them
    // stay 0.
    if (zoneCount <= 0) {
        zoneCount = 1;
    } else {
        // One query for each case a zone can be in: normal, normal with boot files, security. A
        // failed query has already told the user and leaves 0 here.
        minNormal = QueryMinZoneSize(kKindNormal, kBootTypeNone);
        minBoot = QueryMinZoneSize(kKindNormal, kBootFilesWanted);
        minSecurity = QueryMinZoneSize(kKindSecurity, kBootTypeNone);
        const int count = std::min(zoneCount, static_cast<int>(QV_MAX_ZONES));
        // i walks the disk's table while k counts only the zones the user sees, so the arrays have
        // no gaps where private zones were.
        int k = 0;
        for (int i = 0; i < count; ++i) {
            const ZoneInfoEntry& entry = formatPlan.zones.zones[i];
            if (entry.type == QV_ZONE_PRIVATE) {
                ++privateCount;
                continue;
            }
            // A normal zone is as wide as its size; for a security zone its start is added. A
            // start of 1048576 and a size of 209715200 give 201 MB. The sum is made in double so
            // that it cannot wrap as an integer would.
            float width = 0;
            if (entry.type == QV_ZONE_NORMAL)
                width = static_cast<float>(entry.size) / 1024 / 1024;
            else if (entry.type == QV_ZONE_SECURITY)
                width = static_cast<float>(static_cast<double>(entry.start) + entry.size) / 1024 / 1024;
            // If the normal minimum could not be had, neither kind gets a minimum here and the
            // entries stay 0.
            if (minNormal > 0) {
                if (entry.type == QV_ZONE_NORMAL) zoneMinimum[k] = minNormal / kBytesPerMB;
                if (entry.type == QV_ZONE_SECURITY) zoneMinimum[k] = minSecurity / kBytesPerMB;
            }
            // Each peg stands at the end of its zone. Widths of 100, 300 and 200 MB give 100, 400
            // and 600; the last is the slider's end and is not passed on as a peg.
            pegPositions[k] = k == 0 ? width : pegPositions[k - 1] + width;
            total += width;
            ++k;
        }
        zoneCount = count - privateCount;
        // A table of private zones only still leaves the user one zone to lay out.
        if (zoneCount <= 0) zoneCount = 1;
    }

    // Room is kept for the private zones, which BuildFormatPlan appends to the same table of
    // QV_MAX_ZONES entries. Device model 1 is offered a single zone.
    const int offered = deviceModel == 1 ? 1 : QV_MAX_ZONES - privateCount;
    for (int n = 1; n <= offered; ++n) {
        CString item;
        item.Format("%d", n);
        zoneCountBox.AddString(item);
    }
    zoneCountBox.SetCurSel(zoneCount - 1);

    zoneSlider.SetMarkerOption(TRUE, TRUE);
    // Pegs are the borders between zones, so n zones need n - 1 of them and a single zone has
    // none.
    zoneSlider.SetPegs(0.0f, total, zoneCount - 1, pegPositions, zoneMinimum, app->GetDiskColors());
    SetSliderLook();

    CRect host;
    optionHost.GetClientRect(&host);
    if (!optionTree.Create(treeStyle, host, &optionHost, treeOptions, kOptionHostId)) return FALSE;
    // The tree's parent window is the static host, so the dialog has to be named as the receiver
    // for OnOptionCommitted to be reached.
    optionTree.SetNotify(1, this);
    BuildOptionTree(zoneCount, app->GetDiskColors(), &formatPlan.zones);

    skinnedControls = {&zoneCountLabel, &zoneCountBox, &formatOptionLabel, &quickButton, &fullButton,
                       &zoneSlider,     &optionHost,   &formatButton,      &cancelButton};
    // The rectangles must be taken before the skin is applied, because the skin moves the
    // controls. They are kept in the dialog's client coordinates, which MoveWindow expects for
    // child windows.
    templateRects.resize(skinnedControls.size());
    for (size_t i = 0; i < skinnedControls.size(); ++i) {
        skinnedControls[i]->GetWindowRect(&templateRects[i]);
        ScreenToClient(&templateRects[i]);
    }
    ApplySkinAndLanguage(skinnedControls);
    OnQuickFormat();
    UpdateData(FALSE);
    CenterWindow();
    return TRUE;
}

void CFormatDlg::OnUnskinnedLook(bool backgroundFailed) {
    // Without the skin's pictures the two format choices show as option buttons.
    quickButton.SetButtonStyle(BS_RADIOBUTTON);
    fullButton.SetButtonStyle(BS_RADIOBUTTON);
    // With the background loaded, the skin's positions still fit the picture, so only the two
    // choice buttons change.
    if (!backgroundFailed) return;
    // The skin had placed and styled the controls: they go back where the
    // template has them, readable on the plain face.
    for (size_t i = 0; i < skinnedControls.size() && i < templateRects.size(); ++i)
        skinnedControls[i]->MoveWindow(&templateRects[i]);
    formatButton.SetButtonStyle(BS_PUSHBUTTON);
    cancelButton.SetButtonStyle(BS_PUSHBUTTON);
    zoneCountLabel.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    formatOptionLabel.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    // The tree is a child of the host and does not follow its size by itself, so it is fitted
    // again after the host has moved back.
    CRect host;
    optionHost.GetClientRect(&host);
    optionTree.MoveWindow(&host);
}

void CFormatDlg::SetSliderLook() {
    zoneSlider.GetModel()->SetUseZeroColor(FALSE);
    zoneSlider.SetUseSysColor(FALSE);
    zoneSlider.SetBkColor(0xFFFFFF);
    zoneSlider.EnableToolTips(TRUE);
}

// The two buttons are checked by hand here and in OnFullFormat, so that exactly one shows as
// chosen and fullFormat agrees with it. OnInitDialog calls this to make quick format the default.
void CFormatDlg::OnQuickFormat() {
    fullFormat = 0;
    quickButton.SetCheck(1);
    fullButton.SetCheck(0);
}

void CFormatDlg::OnFullFormat() {
    fullFormat = 1;
    quickButton.SetCheck(0);
    fullButton.SetCheck(1);
}

// Choosing a count starts the layout over: equal widths and every zone normal. Zone types,
// passwords and hints entered before are dropped with the old rows.
void CFormatDlg::OnZoneCountSelected() {
    const int selection = zoneCountBox.GetCurSel();
    // GetCurSel gives -1 when nothing is selected. Otherwise the index is one less than the count,
    // so index 2 means three zones.
    if (selection < 0) return;
    zoneCount = selection + 1;
    // The rebuilt tree makes every zone normal, so the minimums must go back to the normal one
    // before the slider receives them.
    for (int i = 0; i < zoneCount; ++i)
        zoneMinimum[i] = minNormal / kBytesPerMB;
    ResetSlider(zoneCount);
    RebuildOptionTree(zoneCount);
}

// Gives all zones the same width: with a maximum of 900 and three zones the pegs stand at 300 and
// 600. The count must be at least 1, as it is the divisor.
void CFormatDlg::SpreadPegs(int count) {
    const float max = zoneSlider.GetMaxPosition();
    const float step = max / static_cast<float>(count);
    for (int i = 0; i < count - 1; ++i)
        pegPositions[i] = static_cast<float>(i + 1) * step;
}

// The slider's own maximum is read first and handed back, so the range set up from the disk's
// layout survives a change of count.
void CFormatDlg::ResetSlider(int count) {
    const float max = zoneSlider.GetMaxPosition();
    SpreadPegs(count);
    zoneSlider.SetPegs(0.0f, max, count - 1, pegPositions, zoneMinimum,
                       CTollvaneApp::GetInstance()->GetDiskColors());
    SetSliderLook();
    zoneSlider.Invalidate(TRUE);
}

// BuildFormatPlan takes sizes from pegPositions and not from the slider, so each move must be
// recorded here. An index outside the array is ignored.
void CFormatDlg::OnPegMoved(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMMULTISLIDER* notice = reinterpret_cast<const NMMULTISLIDER*>(pNMHDR);
    if (notice->index >= 0 && notice->index < QV_MAX_ZONES)
        pegPositions[notice->index] = notice->peg.m_Position;
    *pResult = 0;
}

// ---------------------------------------------------------------------------
// Minimum sizes and the plan

int CFormatDlg::QueryMinZoneSize(int kind, int bootType) {
    // Works in three steps: the list of files the zone must hold, the disk's capacity, then the
    // minimum computed from both. A failure at any step shows its own message and returns 0, which
    // callers use as no minimum.
    CTollvaneApp* app = CTollvaneApp::GetInstance();
    CopyFileList list;
    if (!app->GetCopyFileList(kind, bootType, list, nullptr)) {
        app->ShowMessage(kMsgCopyFileList, app->GetError(), MB_ICONHAND);
        return 0;
    }
    int total = 0;
    if (!app->GetTotalCap(total)) {
        app->ShowMessage(kMsgCapacityFailed, app->GetLastErrorId(), MB_ICONHAND);
        return 0;
    }
    MinZoneSizeRequest request;
    memset(&request, 0, sizeof(request));
    // The request takes the capacity in units of 512 bytes: 1048576 bytes become 2048.
    request.capacity = total / 512;
    request.addFatArea = kind;
    request.fileCount = static_cast<unsigned char>(list.count & 0xFF);
    // The copy stops at the shortest of the reported count, the request's array and the sizes
    // really present, so neither side is overrun.
    const int files = std::min<int>(std::min<int>(list.count, QV_MAX_SECURITY_FILES), list.sizes.size());
    for (int i = 0; i < files; ++i)
        request.fileSizes[i] = static_cast<int>(list.sizes[i]);
    int result = 0;
    if (!app->GetMinZoneSize(result, request)) {
        app->ShowMessage(kMsgMinZoneSize, app->GetLastErrorId(), MB_ICONHAND);
        return 0;
    }
    return result;
}

// Everything is gathered in a local plan and copied to out at the very end, so a failure leaves
// the caller's plan untouched.
int CFormatDlg::BuildFormatPlan(FormatPlan& out) {
    CTollvaneApp* app = CTollvaneApp::GetInstance();
    FormatPlan plan;
    int total = 0;
    if (!app->GetTotalCap(total)) {
        app->ShowMessage(kMsgCapacityFailed, app->GetLastErrorId(), MB_ICONHAND);
        return 0;
    }
    plan.zones.count = zoneCount;
    // A single zone takes the whole capacity and the pegs are not consulted.
    if (deviceModel == 1 || zoneCount == 1) {
        if (!ReadZoneOptions(plan.zones.zones[0].type, plan.passwords[0], plan.bootOption, plan.bootType,
                             zoneItems[0], TRUE))
            return 0;
        plan.zones.zones[0].start = 0;
        plan.zones.zones[0].size = static_cast<unsigned>(total);
        // The one zone is all the user lays out, whatever the combo held.
        plan.zones.count = 1;
    } else {
        // This is the number of pegs and also the index of the last zone, which has no peg at its
        // right end and runs up to the slider's maximum.
        const int pegs = zoneCount - 1;
        const float max = zoneSlider.GetMaxPosition();
        for (int i = 0; i < zoneCount; ++i) {
            ZoneInfoEntry& entry = plan.zones.zones[i];
            // The first zone with unusable options stops the whole plan, after its message was
            // shown. Only zone 0 fills in the boot fields that all zones share.
            if (!ReadZoneOptions(entry.type, plan.passwords[i], plan.bootOption, plan.bootType, zoneItems[i],
                                 i == 0))
                return 0;
            // Turns cumulated positions back into widths: pegs at 100 and 400 with a maximum of
            // 600 give 100, 300 and 200.
            float width;
            if (i == 0)
                width = pegPositions[0];
            else if (i == pegs)
                width = max - pegPositions[i - 1];
            else
                width = pegPositions[i] - pegPositions[i - 1];
            // Hundredths of a MB, then whole KB.
            const double rounded = std::floor((static_cast<double>(width) + 0.005) * 100) / 100;
            // A width of 100.126 MB rounds to 100.13, which is 102533 whole KB or 104993792 bytes.
            // The product is made in long long because it can pass the range of int.
            entry.size = static_cast<unsigned>(static_cast<long long>(rounded * 1024) * 1024);
            entry.start = 0;
        }
    }
    // The private zones stay as they are, behind the new ones.
    const int incoming = std::min(formatPlan.zones.count, static_cast<int>(QV_MAX_ZONES));
    // Only private entries are carried over from the old table, with their old start and size; the
    // other old zones are replaced by the new layout.
    for (int i = 0; i < incoming && plan.zones.count < QV_MAX_ZONES; ++i) {
        const ZoneInfoEntry& entry = formatPlan.zones.zones[i];
        if (entry.type != QV_ZONE_PRIVATE) continue;
        ZoneInfoEntry& copy = plan.zones.zones[plan.zones.count++];
        copy.type = entry.type;
        copy.start = entry.start;
        copy.size = entry.size;
    }
    out = plan;
    return 1;
}

void CFormatDlg::OnFormat() {
    FormatPlan plan;
    // The options are checked before the warning appears, so a wrong password leaves the dialog
    // open for correction and nothing is confirmed in vain.
    if (!BuildFormatPlan(plan)) return;
    if (AfxMessageBox(
            "WARNING: Formatting will erase ALL data on this disk.\n To format the disk, Click OK, To "
            "Quit, click CANCEL",
            MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    // Ended while the WARNING was up (Exit, or the disk went): it stays ended.
    if (!ContinueModal()) return;
    formatPlan = plan;
    // The base class is called directly, because this dialog's own OnOK leads back to OnFormat and
    // would ask again without end.
    CManagerSkinDialog::OnOK();
}

void CFormatDlg::OnOK() {
    OnFormat();
}

// ---------------------------------------------------------------------------
// The option tree

CString CFormatDlg::Text(UINT keyId) {
    return GetLanguageString(IDS_SECTION_FORMAT, keyId);
}

CString CFormatDlg::CategoryLabel(int zone) {
    const CString format = Text(kTextCategory);
    CString label;
    // A translation with another conversion than one integer shows as written.
    if (!SkinFormatInt(label, format, zone)) label = format;
    return label;
}

// The rows hang below the zone type row. Callers must make sure they do not exist yet, since a
// second call would overwrite the pointers and leave the first set in the tree.
void CFormatDlg::AddPasswordRows(ZoneOptionItems& items) {
    items.password = Insert(optionTree, new COptionTreeEditItem, items.zoneType, Text(kTextPassword));
    items.password->CreateWindowItem(OTEI_PASSWORD, 0);
    items.confirm = Insert(optionTree, new COptionTreeEditItem, items.zoneType, Text(kTextConfirm));
    items.confirm->CreateWindowItem(OTEI_PASSWORD, 0);
    items.hint = Insert(optionTree, new COptionTreeEditItem, items.zoneType, Text(kTextHint));
    items.hint->CreateWindowItem(0, 0);
    // The disk keeps 8 characters of a password and 512 of a hint: the fields take no more,
    // as the log-in fields, rather than cutting what the user typed without a word.
    items.password->LimitText(QV_PASSWORD_LEN);
    items.confirm->LimitText(QV_PASSWORD_LEN);
    items.hint->LimitText(QV_HINT_LEN);
}

void CFormatDlg::RemovePasswordRows(ZoneOptionItems& items) {
    // Goes through the addresses of the members so that each can be set to null once the tree has
    // deleted its item; a later test would otherwise see a dead pointer.
    for (COptionTreeEditItem** row : {&items.password, &items.confirm, &items.hint}) {
        if (*row) optionTree.DeleteItem(*row);
        *row = nullptr;
    }
}

// The order of the options matters: ReadZoneOptions takes index 0 as USB ZIP and anything else as
// USB HARD. USB ZIP starts out chosen.
void CFormatDlg::AddBootTypeRow(ZoneOptionItems& items) {
    items.bootType = Insert(optionTree, new COptionTreeRadioItem, items.boot, Text(kTextBootType));
    items.bootType->CreateWindowItem();
    items.bootType->InsertNewRadio(Text(kTextUsbZip), 1);
    items.bootType->InsertNewRadio(Text(kTextUsbHard), 0);
}

void CFormatDlg::RemoveBootTypeRow(ZoneOptionItems& items) {
    if (items.bootType) optionTree.DeleteItem(items.bootType);
    items.bootType = nullptr;
}

void CFormatDlg::BuildOptionTree(int count, const COLORREF* colors, const ZoneInfoTable* zoneTable) {
    optionTree.DeleteAllItems();
    // Deleting the items leaves every stored pointer stale, so they are cleared before new rows
    // are put in.
    memset(zoneItems, 0, sizeof(zoneItems));
    count = std::max(1, std::min(count, static_cast<int>(QV_MAX_ZONES)));
    const int tableCount = zoneTable ? std::min(zoneTable->count, static_cast<int>(QV_MAX_ZONES)) : 0;
    int j = 0;
    for (int i = 0; i < count; ++i) {
        // i counts the zones shown and j the table entries. With normal, private and security in
        // the table, zone 0 reads entry 0 and zone 1 reads entry 2.
        while (j < tableCount && zoneTable->zones[j].type == QV_ZONE_PRIVATE)
            ++j;
        ZoneOptionItems& items = zoneItems[i];
        items.category = Insert(optionTree, new COptionTreeItem, nullptr, CategoryLabel(i));

        items.color = Insert(optionTree, new COptionTreeColorItem, items.category, Text(kTextColor));
        items.color->CreateWindowItem(0, colors[i], 0);

        // A zone the table does not describe is laid out as a normal one.
        const bool normal = !zoneTable || j >= tableCount || zoneTable->zones[j].type == QV_ZONE_NORMAL;
        items.zoneType = Insert(optionTree, new COptionTreeRadioItem, items.category, Text(kTextZoneType));
        items.zoneType->CreateWindowItem();
        items.zoneType->InsertNewRadio(Text(kTextNormal), normal ? 1 : 0);
        items.zoneType->InsertNewRadio(Text(kTextSecurity), normal ? 0 : 1);
        // Index 1 is the security option, so password rows appear from the start only for zones
        // that are already security zones.
        if (items.zoneType->GetCheckedRadio() > 0) AddPasswordRows(items);

        if (i == 0) {
            items.boot = Insert(optionTree, new COptionTreeCheckBoxItem, items.category, Text(kTextBoot));
            items.boot->CreateWindowItem(0, OTCB_SHOW_TEXT | OTCB_SHOW_CHECK);
            items.boot->SetStateTexts(Text(kTextEnable), Text(kTextDisable));
            if (items.boot->GetCheck() == 1) AddBootTypeRow(items);
        }
        ++j;
    }
    // Relayout comes last, after all rows exist. Groups are opened only for one or two zones.
    if (count < 3) optionTree.ExpandAll();
    optionTree.Relayout();
}

void CFormatDlg::RebuildOptionTree(int count) {
    BuildOptionTree(count, CTollvaneApp::GetInstance()->GetDiskColors(), nullptr);
}

void CFormatDlg::OnOptionCommitted(NMHDR* pNMHDR, LRESULT* pResult) {
    // The sender is recognised by comparing its pointer with the stored rows. A password or hint
    // row matches none of the branches, as its text is read only when the plan is built.
    COptionTreeItem* item = reinterpret_cast<OptionTreeNotify*>(pNMHDR)->item;
    CTollvaneApp* app = CTollvaneApp::GetInstance();
    COLORREF* colors = app->GetDiskColors();
    bool relayout = false;
    for (int p = 0; p < zoneCount && p < QV_MAX_ZONES; ++p) {
        ZoneOptionItems& items = zoneItems[p];
        if (!item) break;
        if (item == items.color) {
            // The colours belong to the application and not to this dialog, so a new one is
            // written into its array, shown on the slider and saved at once, even if the format is
            // cancelled later.
            colors[p] = items.color->GetColorValue();
            zoneSlider.SetPegColors(colors);
            app->SaveDiskColors();
        } else if (item == items.zoneType) {
            const bool security = items.zoneType->GetCheckedRadio() >= 1;
            if (security) {
                // Committing the security option again must not add a second set of rows.
                if (!items.password) AddPasswordRows(items);
                items.zoneType->Expand(1);
            } else {
                // The deleted rows are children of the type row, so the item that sent this notice
                // stays alive. Text typed into them is lost.
                RemovePasswordRows(items);
            }
            if (items.boot) {
                // A security zone carries no boot files.
                items.boot->SetCheck(0);
                items.boot->SetReadOnly(security ? 1 : 0);
                RemoveBootTypeRow(items);
            }
            // The minimum follows the new type. As boot was just unticked, zone 0 never needs the
            // boot minimum at this point.
            zoneMinimum[p] = (security ? minSecurity : minNormal) / kBytesPerMB;
            relayout = true;
        } else if (p == 0 && item == items.boot) {
            int minimum;
            if (items.boot->GetCheck() == 1) {
                if (!items.bootType) AddBootTypeRow(items);
                items.boot->Expand(1);
                minimum = minBoot;
            } else {
                RemoveBootTypeRow(items);
                minimum = minNormal;
            }
            // Boot files need their own minimum, so ticking or unticking the box changes how small
            // zone 0 may become.
            zoneMinimum[0] = minimum / kBytesPerMB;
            relayout = true;
        }
    }
    zoneSlider.SetPegValues(zoneMinimum);
    // The slider may have moved pegs to keep the new minimums: the plan takes
    // the sizes the user now sees.
    const int pegs = std::min(zoneSlider.GetModel()->GetPegCount(), static_cast<int>(QV_MAX_ZONES));
    for (int i = 0; i < pegs; ++i)
        pegPositions[i] = zoneSlider.GetModel()->GetPeg(i).m_Position;
    // The tree is laid out once, after all rows have been added or removed.
    if (relayout) optionTree.Relayout();
    *pResult = 1;
}

// Changes the texts in place instead of rebuilding the tree, so the user's choices, passwords and
// hints survive a change of language.
BOOL CFormatDlg::RelabelOptionTree() {
    for (int i = 0; i < zoneCount && i < QV_MAX_ZONES; ++i) {
        ZoneOptionItems& items = zoneItems[i];
        if (!items.category) continue;
        items.category->SetLabelText(CategoryLabel(i));
        if (items.color) items.color->SetLabelText(Text(kTextColor));
        if (items.zoneType) {
            items.zoneType->SetLabelText(Text(kTextZoneType));
            // The option nodes are found by the order in which BuildOptionTree inserted them; only
            // their text changes, so the chosen option stays chosen.
            if (OptionTreeRadioNode* node = items.zoneType->GetRadioNode(0)) node->text = Text(kTextNormal);
            if (OptionTreeRadioNode* node = items.zoneType->GetRadioNode(1)) node->text = Text(kTextSecurity);
            if (items.zoneType->GetCheckedRadio() > 0) {
                if (items.password) items.password->SetLabelText(Text(kTextPassword));
                if (items.confirm) items.confirm->SetLabelText(Text(kTextConfirm));
                if (items.hint) items.hint->SetLabelText(Text(kTextHint));
            }
        }
        if (i == 0 && items.boot) {
            items.boot->SetLabelText(Text(kTextBoot));
            items.boot->SetStateTexts(Text(kTextEnable), Text(kTextDisable));
            if (items.boot->GetCheck() == 1 && items.bootType) {
                items.bootType->SetLabelText(Text(kTextBootType));
                if (OptionTreeRadioNode* node = items.bootType->GetRadioNode(0))
                    node->text = Text(kTextUsbZip);
                if (OptionTreeRadioNode* node = items.bootType->GetRadioNode(1))
                    node->text = Text(kTextUsbHard);
            }
        }
    }
    // The node texts are set directly, so the whole tree is repainted to show them. Without a
    // window there is nothing to paint yet.
    if (optionTree.GetSafeHwnd())
        optionTree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

int CFormatDlg::ReadZoneOptions(unsigned char& type, ZonePasswordBlock& block, uint8_t& bootOption,
                                int32_t& bootType, const ZoneOptionItems& items, BOOL isZone0) {
    if (items.zoneType && items.zoneType->GetCheckedRadio() > 0) {
        type = QV_ZONE_SECURITY;
        CString password, confirm, hint;
        if (items.password) items.password->GetWindowText(password);
        if (items.confirm) items.confirm->GetWindowText(confirm);
        // The disk keeps 8 characters. A longer text (set past the field's limit by a message) is
        // cut here as everywhere else a password is taken, before the two are compared.
        memset(&block, 0, sizeof(block));
        // lstrcpynA counts the terminating null in its limit, hence the + 1. A text of ten
        // characters, abcdefghij, is kept as abcdefgh.
        lstrcpynA(block.newPassword, password, QV_PASSWORD_LEN + 1);
        lstrcpynA(block.confirmPassword, confirm, QV_PASSWORD_LEN + 1);
        WipeText(password);
        WipeText(confirm);
        // Both answers are taken before the block is erased, because the choice of message below
        // still needs them.
        const bool mismatch = strcmp(block.newPassword, block.confirmPassword) != 0;
        const bool empty = block.newPassword[0] == '\0';
        if (mismatch || empty) {
            SecureZeroMemory(&block, sizeof block);
            // A mismatch is reported first: an empty password with a filled confirmation counts as
            // a mismatch, and only two empty fields ask for a password.
            if (mismatch)
                AfxMessageBox("ERR_PASSWORD_NEWCONFIRM", MB_OK);
            else
                AfxMessageBox("Please type a password", MB_ICONHAND);
            return 0;
        }
        if (items.hint) items.hint->GetWindowText(hint);
        if (!hint.IsEmpty()) lstrcpynA(block.hint, hint, QV_HINT_LEN + 1);
    } else {
        type = QV_ZONE_NORMAL;
    }
    // For the other zones the boot fields stay as zone 0 left them, since all calls for one plan
    // pass the same two variables.
    if (isZone0 && items.boot) {
        if (items.boot->GetCheck() == 1) {
            bootOption = 1;
            bootType =
                items.bootType && items.bootType->GetCheckedRadio() == 0 ? kBootTypeUsbZip : kBootTypeUsbHard;
        } else {
            bootOption = 0;
            bootType = kBootTypeNone;
        }
    }
    return 1;
}
