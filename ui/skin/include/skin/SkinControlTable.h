#pragma once
// A skinned dialog's control table: which control ids the dialog has, the
// language key of each (the key that names it in the skin and language
// files), its skin type and what the framework must treat specially. The
// program that uses the framework owns its tables and hands each dialog its
// own; the framework holds none.
#include "afxwin.h"

// Skin types.
enum SkinType : int {
    SKIN_TEXT_ONLY = 0,
    SKIN_TITLE = 1,
    SKIN_BUTTON = 2,
    SKIN_STATIC = 3,
    SKIN_COMBO = 4,
    SKIN_PROGRESS = 5,
    SKIN_EDIT = 6,
    SKIN_SLIDER = 7,
    SKIN_LISTBOX = 8,
    SKIN_ICONLIST = 9,
    SKIN_GRIDHOST = 10,
    SKIN_PICTURE = 11,
};

// What a row asks beyond its type.
enum SkinEntryFlags : unsigned {
    SKIN_ENTRY_PLAIN = 0,
    // An edit box that always hides its text, whatever its skin entry says.
    SKIN_ENTRY_PASSWORD = 0x1,
    // A toggle button whose text holds two labels, "unchecked,checked".
    SKIN_ENTRY_LOCK_LABELS = 0x2,
    // A text whose language text is a format for a figure the dialog supplies
    // (CSkinDialog::GetFigureText).
    SKIN_ENTRY_FIGURE = 0x4,
};

// One row of a dialog's control table.
struct SkinControlEntry {
    int nControlId;
    int nLanguageKeyId;
    int nSkinType;
    unsigned nFlags;
};

// What a table asks of the whole dialog.
enum SkinTableFlags : unsigned {
    SKIN_TABLE_PLAIN = 0,
    // While skinned, the window's caption is the text of the title row.
    SKIN_TABLE_CAPTION_FROM_TITLE = 0x1,
};

// One dialog's table. Row 0 is the dialog's title (type 1), row 1 the button
// that closes it; the skin's look makes both. nSectionId is the string id
// whose text names the dialog's section in the skin and language files.
struct SkinDialogTable {
    UINT nSectionId;
    // The caption and frame styles the skinned look removes.
    DWORD dwFrameStyles;
    unsigned nFlags;
    const SkinControlEntry* pRows;
    int nRowCount;
};

// The main dialog's lock button labels from their one text: first before the
// first comma, second after it; without a comma, first is empty and second
// the whole text.
void SplitLockLabels(const CString& text, CString& second, CString& first);
