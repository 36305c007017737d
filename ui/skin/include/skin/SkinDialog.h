#pragma once
// The base of the skinned dialogs.
//
// One dialog template gives two looks. Unskinned, the dialog keeps its frame,
// caption and controls and shows its texts in the current language. Skinned,
// it loses caption and frame, takes its shape and background from a bitmap,
// places and styles its registered controls from its section of the skin
// file, and can be dragged by its body.
//
// A dialog hands over its control table (SetControlTable), registers its
// controls by skin type, applies the skin,
// loads the background (LoadSkinBackground) and finally applies the language
// texts. The lists hold controls the dialog owns elsewhere; they never delete
// them. Controls made by the CreateSkin* variants belong to this object.
#include <functional>
#include <memory>
#include <vector>

#include <skin/IconListBox.h>
#include <skin/MultiSliderCtrl.h>
#include <skin/SkinAppServices.h>
#include <skin/SkinButton.h>
#include <skin/SkinControlTable.h>
#include <skin/SkinEdit.h>
#include <skin/SkinHost.h>
#include <skin/SkinImage.h>
#include <skin/SkinIni.h>
#include <skin/SkinListBox.h>
#include <skin/SkinPicture.h>
#include <skin/SkinProgress.h>
#include <skin/SkinStatic.h>
#include "afxtempl.h"
#include "menu/newframe.h"

// A type-10 control: a plain static that hosts the property grid. It carries
// no identity of its own, so the list keeps it beside the window.
struct SkinGridHost {
    CWnd* pWnd;
    SkinControlIdentity identity;
};

// What loading the background from the skin's "main" value gave.
enum SkinBackgroundResult {
    SKIN_BACKGROUND_LOADED = 0,
    SKIN_BACKGROUND_NO_VALUE = 1,  // "main" empty or missing; the box was shown
    SKIN_BACKGROUND_FAILED = 2,    // the image could not be loaded
};

class CSkinDialog : public CNewDialog, public ISkinHost {
    DECLARE_DYNAMIC(CSkinDialog)
public:
    CSkinDialog();
    CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd);
    CSkinDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd);
    ~CSkinDialog() override;
    CSkinDialog(const CSkinDialog&) = delete;
    CSkinDialog& operator=(const CSkinDialog&) = delete;

    // State.
    void SetSectionId(UINT nSectionId) { m_nSectionId = nSectionId; }
    UINT GetSectionId() const { return m_nSectionId; }
    void SetSkinPath(CString strSkinPath) { m_strSkinPath = strSkinPath; }
    const CString& GetSkinPath() const { return m_strSkinPath; }
    void SetSkinMode(BOOL bSkinned) { m_bSkinned = bSkinned; }
    BOOL IsSkinned() const { return m_bSkinned; }
    // Background size 0, background DC and bitmap deleted, all ten lists emptied.
    void ResetSkin();
    int GetBackgroundWidth() const { return m_nBackgroundWidth; }
    int GetBackgroundHeight() const { return m_nBackgroundHeight; }

    // The dialog's control table and its section; the table stays the
    // caller's. FALSE, table untouched, for a null table.
    BOOL SetControlTable(const SkinDialogTable* pTable);
    // The skin type of a control id in the table; 0 for ids it does not list.
    int GetControlType(UINT nControlId) const;
    int GetControlCount() const { return static_cast<int>(m_controlTable.size()); }
    // Row nRow of the table; null outside it.
    const SkinControlEntry* GetControlEntry(int nRow) const;

    // Registers a control under a skin type (1 to 11). The row is the last one
    // with the control's id. Nothing is registered without a row, for another
    // type, or when the control is not of its type's class: 1 and 3
    // CSkinStatic, 2 CSkinCommandButton, 4 CSkinComboBox, 5 CSkinProgress,
    // 6 CSkinEdit, 7 CMultiSliderCtrl, 8 CSkinListBox, 9 CIconListBox,
    // 10 any window, 11 CSkinPicture.
    void AddSkinControl(int nType, CWnd* pControl);
    // Registers a command button by its id; row 0 (the title) is never listed.
    void AddSkinButton(CSkinCommandButton* pButton);

    // Skinned (on with a path): caption and frame styles off, then every
    // registered control is loaded from its entry. Unskinned: buttons
    // unskinned, skin state reset, the frame and the full window back. The
    // first argument is not read: the section id member decides. FALSE for a
    // section id without a style mask.
    BOOL ApplySkin(UINT nSectionId, BOOL bOn, LPCTSTR lpszSkinPath);
    // The skinned look, checked as a whole: the skin applied, its background
    // loaded, and every control the skin placed inside the background. At
    // the first fault the dialog takes its unskinned look (the template's
    // frame, size and control positions) and one box names the skin file and
    // the entry at fault. TRUE when the dialog ends up skinned.
    BOOL ApplySkinChecked();
    // A fault of this dialog's skin found outside its loaders (a section the
    // program reads itself): one box that names the skin file and the entry,
    // unless this dialog told a fault of the same file already; one box per skin.
    void ReportSkinFault(const CString& strSkinPath, const CString& strFault);
    // What is wrong with a control of the entry strKey placed at rc in a
    // window of rcBounds: "" when it lies inside with a size of its own. A
    // control of width or height 0 would not show at all.
    static CString PlacementFault(const CString& strKey, const CRect& rc, const CRect& rcBounds);

    BOOL OnInitDialog() override;

    // The region of the bitmap's pixels that differ from crTransparent; the
    // bitmap's size becomes the background size.
    HRGN CreateRegionFromBitmap(HBITMAP hBitmap, COLORREF crTransparent);
    // The region of the pixels outside the range crLow to crLow + crTolerance;
    // the bitmap's size becomes the background size.
    HRGN CreateRegionFromBitmapRange(HBITMAP hBitmap, COLORREF crLow, COLORREF crTolerance);

    // The first registered control with the id, or null.
    CSkinCommandButton* FindSkinButton(UINT nControlId) const;
    CSkinStatic* FindSkinStatic(UINT nControlId) const;
    CSkinEdit* FindSkinEdit(UINT nControlId) const;
    CSkinListBox* FindSkinListBox(UINT nControlId) const;
    CSkinPicture* FindSkinPicture(UINT nControlId) const;

    // A command button with this id was clicked; the base does nothing.
    virtual void OnSkinButton(UINT nControlId);
    // From a registered button: OnSkinButton once per listed button with the id.
    void NotifySkinButton(UINT nControlId) override;
    CDC* GetSkinBackgroundDC() override;
    // The window that the type-10 host places; the base has none.
    virtual CWnd* GetPropertyGrid();

    // Language texts.
    // The text of a key in the section of the current language file; else
    // the string resource with the key id; else empty.
    CString GetLanguageString(UINT nSectionId, UINT nKeyId);
    // Rescans the language folder and applies the current language's texts.
    // Always TRUE; a missing folder or catalogue shows a box.
    BOOL ApplyLanguage();
    // The texts of the language; the name is not read. TRUE.
    BOOL ApplyLanguageStrings(WORD wLangCode, CString strLanguageName);
    // The lock-label button's two labels: first shows while the button is
    // checked, second otherwise. Both empty without such a button.
    void GetLockLabels(CString& second, CString& first);
    // The text of a figure row (SKIN_ENTRY_FIGURE) in the unskinned look. The
    // base gives the row's language text as it stands.
    virtual CString GetFigureText(const SkinControlEntry& entry);
    // 128 for Japanese (1041), else the default character set.
    static BYTE CharSetOf(WORD wLangCode) { return wLangCode == 1041 ? 128 : 1; }

    // Skin file access and field parsing.
    static CString ReadIniString(CString section, CString key, CString defaultText, CString file) {
        return ::ReadIniString(section, key, defaultText, file);
    }
    static BOOL WriteIniString(CString section, CString key, CString value, CString file) {
        return ::WriteIniString(section, key, value, file);
    }
    static BOOL ReadIniKeyList(CStringArray& list, CString file) { return ::ReadIniKeyList(list, file); }
    static BOOL ReadIniSectionKeys(CString section, CStringArray& list, CString file) {
        return ::ReadIniSectionKeys(section, list, file);
    }
    static CString NextToken(CString& value) { return ::NextToken(value); }
    static int ParseInt(CString& value) { return ::ParseInt(value); }
    static BOOL ParseBool(CString& value) { return ::ParseBool(value); }
    static COLORREF ParseColor(CString& value) { return ::ParseColor(value); }
    static int ParseAlign(CString& value) { return ::ParseAlign(value); }
    static int ParseAlign2(CString& value) { return ::ParseAlign2(value); }
    static void ParseRect(CRect& rect, CString& value) { ::ParseRect(rect, value); }
    static CString GetFileDirectory(CString path) { return ::GetFileDirectory(path); }

    // The loaders: each applies the entry of table row nRow to its registered
    // control. FALSE when the control is not registered, the entry is empty
    // or its image does not load.
    BOOL LoadSkinStatic(int nRow, CString strSkinPath);
    BOOL LoadSkinButton(int nRow, CString strSkinPath);
    BOOL LoadSkinCombo(int nRow, CString strSkinPath);
    BOOL LoadSkinProgress(int nRow, CString strSkinPath);
    BOOL LoadSkinEdit(int nRow, CString strSkinPath);
    BOOL LoadSkinSlider(int nRow, CString strSkinPath);
    BOOL LoadSkinListBox(int nRow, CString strSkinPath);
    BOOL LoadSkinIconList(int nRow, CString strSkinPath);
    BOOL LoadSkinGridHost(int nRow, CString strSkinPath);
    BOOL LoadSkinPicture(int nRow, CString strSkinPath);

    // Loaders that make their control (owned by this dialog) for row nRow,
    // list it, and apply the entry when bApply is set. Null when the row does
    // not exist, its entry is empty or the control cannot be made.
    CSkinCommandButton* CreateSkinButton(BOOL bApply, int nRow, CString strSkinPath);
    CSkinStatic* CreateSkinStatic(BOOL bApply, int nRow, CString strSkinPath);
    CSkinPicture* CreateSkinPicture(BOOL bApply, int nRow, CString strSkinPath);
    CSkinEdit* CreateSkinEdit(BOOL bApply, int nRow, CString strSkinPath);
    CSkinListBox* CreateSkinListBox(BOOL bApply, int nRow, CString strSkinPath);

    // Painting and the body drag.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

protected:
    // While skinned: the skin's "main" value names the background image and
    // its transparent colour; the window takes the image's shape and size and
    // the image becomes the background.
    SkinBackgroundResult LoadSkinBackground();

    DECLARE_MESSAGE_MAP()

    // The registered controls by skin type.
    CTypedPtrArray<CPtrArray, CSkinCommandButton*> m_arrButtons;  // 2
    CTypedPtrArray<CPtrArray, CSkinStatic*> m_arrStatics;         // 1 and 3
    CTypedPtrArray<CPtrArray, CSkinProgress*> m_arrProgress;      // 5
    CTypedPtrArray<CPtrArray, CSkinEdit*> m_arrEdits;             // 6
    CTypedPtrArray<CPtrArray, CSkinListBox*> m_arrListBoxes;      // 8
    CTypedPtrArray<CPtrArray, CSkinPicture*> m_arrPictures;       // 11
    CTypedPtrArray<CPtrArray, CMultiSliderCtrl*> m_arrSliders;    // 7
    CTypedPtrArray<CPtrArray, CIconListBox*> m_arrIconLists;      // 9
    std::vector<SkinGridHost> m_arrGridHosts;                     // 10
    CTypedPtrArray<CPtrArray, CSkinComboBox*> m_arrCombos;        // 4

    BOOL m_bSkinned = FALSE;
    CString m_strSkinPath;
    std::vector<SkinControlEntry> m_controlTable;
    UINT m_nSectionId = 0;
    DWORD m_dwFrameStyles = 0;  // from the table; 0 without one
    unsigned m_nTableFlags = 0;
    int m_nBackgroundWidth = 0;
    int m_nBackgroundHeight = 0;
    CDC m_dcBackground;  // holds the background bitmap while skinned

private:
    struct LoaderStart;
    // A load of skin entries: the outermost one starts with no fault and,
    // when a fault was noted meanwhile, ends with the one box that names it.
    class LoadScope {
    public:
        explicit LoadScope(CSkinDialog& dlg);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        CSkinDialog& m_dlg;
    };
    // The first fault of the skin being loaded: the skin file and what is wrong.
    void NoteSkinFault(const CString& strSkinPath, const CString& strFault);
    // The rectangle a loader gave a control, checked against the background.
    void NotePlace(int nKeyId, const CRect& rect);
    // A registered control's place before any skin moved it.
    void NoteTemplatePlace(CWnd& control);
    // The common start of a loader: the section and key of the row, the value
    // of the key (the box when it is empty). FALSE when there is nothing to load.
    BOOL ReadEntry(int nRow, const CString& strSkinPath, LoaderStart& start);
    // The registered control of the row and its entry; null when either is missing.
    template <class Control>
    Control* StartLoader(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow,
                         const CString& strSkinPath, LoaderStart& start);
    // The loaders that apply the entry to their control.
    template <class Control>
    BOOL LoadAndApply(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow, const CString& strSkinPath,
                      BOOL (CSkinDialog::*apply)(Control&, const LoaderStart&));
    // The CreateSkin* variants: make() creates the window.
    template <class Control>
    Control* CreateFromEntry(CTypedPtrArray<CPtrArray, Control*>& list, BOOL bApply, int nRow,
                             const CString& strSkinPath,
                             const std::function<BOOL(Control&, const LoaderStart&)>& make,
                             BOOL (CSkinDialog::*apply)(Control&, const LoaderStart&));
    // The loaders that only place their control (after adding dwAddStyle).
    template <class Control>
    Control* PlaceFromEntry(const CTypedPtrArray<CPtrArray, Control*>& list, int nRow,
                            const CString& strSkinPath, DWORD dwAddStyle = 0);
    // The image a button or progress entry names, beside the skin file; the box when it does not load.
    BOOL LoadEntryImage(const LoaderStart& start, const CString& strFile, CBitmap& image);
    // The same image as the load keeps it, shared with the caller (empty when it does not load).
    SharedBitmap SharedEntryImage(const LoaderStart& start, const CString& strFile);
    BYTE CurrentCharSet() const;
    BOOL ApplyStaticEntry(CSkinStatic& control, const LoaderStart& start);
    BOOL ApplyButtonEntry(CSkinCommandButton& button, const LoaderStart& start);
    BOOL ApplyEditEntry(CSkinEdit& edit, const LoaderStart& start);
    BOOL ApplyListBoxEntry(CSkinListBox& list, const LoaderStart& start);
    BOOL ApplyPictureEntry(CSkinPicture& picture, const LoaderStart& start);
    void SetFrame(DWORD dwStyleMask, BOOL bSkinned);
    void ApplyLanguageUnskinned(BYTE nCharSet);
    void ApplyLanguageSkinned(BYTE nCharSet);

    HBITMAP m_hBackgroundBitmap = nullptr;
    // The dialog's own extended frame bits, taken off while skinned.
    DWORD m_dwFrameExStyle = 0;
    bool m_bFrameExSaved = false;
    // Controls the CreateSkin* variants made.
    std::vector<std::unique_ptr<CWnd>> m_ownedControls;
    // The load in progress: nesting depth, first fault, placed rectangles.
    int m_nLoadDepth = 0;
    CString m_strFaultPath;
    CString m_strFault;
    // The skin file whose fault this dialog told last.
    CString m_strToldSkin;
    std::vector<std::pair<int, CRect>> m_placed;
    // The images the load read so far, by path (entries share images: the
    // text buttons all name one strip).
    std::vector<std::pair<CString, SharedBitmap>> m_loadedImages;
    // The end of the outermost load: the images go.
    void EndImageLoads();
    // The registered controls' template places, and the window's size
    // before the skin changed it.
    struct TemplatePlace {
        HWND hWnd;
        CRect rect;
        DWORD dwStyle;
    };
    std::vector<TemplatePlace> m_templatePlaces;
    CSize m_templateSize;
};
