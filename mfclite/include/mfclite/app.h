#pragma once
// CWinThread, CWinApp and the application-wide Afx functions.
