#pragma once
// Resource ids of the grid's font selection dialog, shared by the .rc and the code.

#define IDD_OT_FONTSEL 32000
#define IDB_OT_TRUETYPE 32384

#define IDS_OT_STYLE_REGULAR 65049
#define IDS_OT_STYLE_BOLD 65050
#define IDS_OT_STYLE_ITALIC 65051
#define IDS_OT_STYLE_BOLDITALIC 65052
#define IDS_OT_SAMPLE_TEXT 65053

// Controls of the dialog.
#define IDC_OT_FONT_OK 139
#define IDC_OT_FONT_FACESIZE 140
#define IDC_OT_FONT_APPLY 141
#define IDC_OT_FONT_RESET 142
#define IDC_OT_FONT_COLOR 143
#define IDC_OT_FONT_STRIKEOUT 145
#define IDC_OT_FONT_UNDERLINE 146
#define IDC_OT_FONT_SAMPLE 152
#define IDC_OT_FONT_FACE 154
#define IDC_OT_FONT_STYLE 155
#define IDC_OT_FONT_SIZE 156
#define IDC_OT_FONT_SCRIPT 157
