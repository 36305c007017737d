#include <skin/SkinFormat.h>

#include <cctype>
#include <cstring>

namespace {

// Width and precision stay small: a translator's "%999999999d" must not ask
// for a gigabyte.
const int kMaxDigits = 3;

// The letter of the one conversion of lpszFormat; 0 when the text holds none,
// more than one, or one that is malformed or takes more arguments.
char OneConversion(LPCTSTR lpszFormat) {
    if (lpszFormat == nullptr) return 0;
    char found = 0;
    for (size_t i = 0; lpszFormat[i] != '\0'; ++i) {
        if (lpszFormat[i] != '%') continue;
        if (lpszFormat[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (lpszFormat[j] != '\0' && std::strchr("-+ #0", lpszFormat[j]) != nullptr)
            ++j;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(lpszFormat[j])))
            ++j, ++digits;
        if (digits > kMaxDigits) return 0;
        if (lpszFormat[j] == '.') {
            ++j;
            digits = 0;
            while (std::isdigit(static_cast<unsigned char>(lpszFormat[j])))
                ++j, ++digits;
            if (digits > kMaxDigits) return 0;
        }
        const char conv = lpszFormat[j];
        if (conv == '\0' || std::strchr("diufeEgGs", conv) == nullptr) return 0;  // '*', lengths, others
        if (found != 0) return 0;
        found = conv;
        i = j;
    }
    return found;
}

}  // namespace

BOOL SkinFormatInt(CString& out, LPCTSTR lpszFormat, int nValue) {
    const char conv = OneConversion(lpszFormat);
    if (conv != 'd' && conv != 'i' && conv != 'u') return FALSE;
    out.Format(lpszFormat, nValue);
    return TRUE;
}

BOOL SkinFormatDouble(CString& out, LPCTSTR lpszFormat, double dValue) {
    const char conv = OneConversion(lpszFormat);
    if (conv == 0 || std::strchr("feEgGs", conv) == nullptr) return FALSE;
    if (conv == 's') {
        CString strValue;
        strValue.Format("%.2f", dValue);
        out.Format(lpszFormat, static_cast<LPCTSTR>(strValue));
    } else {
        out.Format(lpszFormat, dValue);
    }
    return TRUE;
}

BOOL SkinFormatText(CString& out, LPCTSTR lpszFormat, LPCTSTR lpszText) {
    if (OneConversion(lpszFormat) != 's') return FALSE;
    out.Format(lpszFormat, lpszText ? lpszText : "");
    return TRUE;
}
