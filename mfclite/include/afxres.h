#pragma once
// Command and string ids that the class library reserves. Plain defines only:
// resource scripts include this file as well.

// The application's title in its string table (CWinApp's name when none is given).
#define AFX_IDS_APP_TITLE 0xE000

// The application's About and Exit commands; CWinApp::OnAppExit handles Exit.
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

// The help command; CWinApp::OnHelp is its handler.
#define ID_HELP 0xE146
