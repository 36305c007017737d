#pragma once
// CString: an ANSI/MBCS string.
