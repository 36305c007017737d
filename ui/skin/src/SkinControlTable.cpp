/*
 * Splits labels at the first comma: "A,B" gives first "A" and second "B"; without one, second gets
 * the whole text.
 */
#include <skin/SkinControlTable.h>

void SplitLockLabels(const CString& text, CString& second, CString& first) {
    const int comma = text.Find(',');
    if (comma < 0) {
        first.Empty();
        second = text;
        return;
    }
    first = text.Left(comma);
    second = text.Mid(comma + 1);
}
