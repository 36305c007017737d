// Firmware revisions. The revision is the 4-character inquiry revision text ("2.50"), read as a
// decimal number in hundredths. Every generation and revision test of the library, its
// transports and the simulated disk is one of the thresholds below, taken from that one value.
#pragma once

// The text as hundredths: blanks first, an optional sign, whole digits, and with a point up to
// two fraction digits (further ones are dropped). Reading stops at the first other character
// and nothing read is 0, so garbage reads as revision 0. The point is always '.', whatever
// locale the calling program has set: "2.50" never reads as 2 under a comma locale.
inline int RevisionHundredths(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    int sign = 1;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    long whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // A longer text than a revision has must not overflow; it is far above every threshold.
        if (whole < 1000000) whole = whole * 10 + (*p - '0');
    }
    int fraction = 0;
    if (*p == '.') {
        ++p;
        for (int scale = 10; scale > 0 && *p >= '0' && *p <= '9'; scale /= 10, ++p)
            fraction += (*p - '0') * scale;
    }
    return sign * static_cast<int>(whole * 100 + fraction);
}

inline bool IsSecondGeneration(const char* revision) {  // K402
    return RevisionHundredths(revision) >= 200;
}
inline bool IsThirdGeneration(const char* revision) {
    return RevisionHundredths(revision) >= 300;
}
inline bool NeedsBankOrderCheck(const char* revision) {
    return RevisionHundredths(revision) <= 223;
}
inline bool HasSoftwareWriteProtect(const char* revision) {
    return RevisionHundredths(revision) >= 202;
}
inline bool AllowsCdromZone(const char* revision) {
    return RevisionHundredths(revision) > 301;
}
inline bool HasBlockFullCheck(const char* revision) {
    return RevisionHundredths(revision) >= 223;
}
// A status text lists its disk from revision 1.00 on.
inline bool IsListableStatusText(const char* text) {
    return RevisionHundredths(text) >= 100;
}
