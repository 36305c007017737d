/*
 * Turns a disk's properties into key=value text and back, and decides whether they describe a disk
 * that can exist. Parse lays each line over what the object already holds and ends with Check, so
 * an empty result means the text was both readable and possible. Format writes one line for each
 * key that Parse knows, in a fixed order. ImageStore relies on that: it compares Format's text
 * with the loaded one to see whether the file must be written. A new field therefore needs a line
 * in both, since Parse refuses unknown keys.
 */
#include "DiskConfig.h"

#include "Revision.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qvsim {

int DiskConfig::RevisionLevel() const {
    return RevisionHundredths(revision.c_str());
}

// Returns the text of the first broken rule. The order matters: the banks and blocks per bank are
// checked before the per-bank counts that are measured against them.
std::string DiskConfig::Check() const {
    if (revision.size() != 4) return "revision must have 4 characters";
    const int rev = RevisionLevel();
    // The level is in hundredths, so "2.10" is 210: refused for K401, accepted for K402.
    if (gen == Generation::K401 && rev >= 200) return "a K401 disk has a revision below 2.0";
    if (gen == Generation::K402 && rev < 200) return "a K402 disk has a revision of 2.0 or more";
    if (banks < 1 || banks > 8) return "banks must be 1..8";
    // 255 * 256 is 65280. 1024 passes as 4 * 256, while 1000 leaves a remainder of 232 and is
    // refused.
    if (blocksPerBank < 256 || blocksPerBank % 256 != 0 || blocksPerBank > 255 * 256)
        return "blocks per bank must be a multiple of 256 up to 65280";
    // An empty list means that every bank has blocksPerBank blocks. Otherwise BlocksInBank indexes
    // the list by bank without a bounds check, so it needs exactly one entry per bank.
    if (!bankBlocks.empty() && static_cast<int>(bankBlocks.size()) != banks)
        return "bank-blocks needs one count per bank";
    for (int n : bankBlocks)
        if (n < 256 || n % 256 != 0 || n > blocksPerBank)
            return "each bank's blocks are a multiple of 256 up to blocks per bank";
    if (pagesPerBlock < 16 || pagesPerBlock % 16 != 0 || pagesPerBlock > 256)
        return "pages per block must be a multiple of 16 up to 256";
    // After the rule above, 256 is the only page count left for this one to refuse.
    if (gen == Generation::K401 && pagesPerBlock > 240) return "a K401 disk has at most 240 pages per block";
    if (flashType < 0 || flashType > 255) return "flash type must be 0..255";
    if (vendor.size() > 8) return "vendor has at most 8 characters";
    if (product.size() > 16) return "product has at most 16 characters";
    if (serial.size() > 126) return "serial has at most 126 characters";
    if (letters.size() > 8) return "at most 8 drive letters";
    // The position in the text is the unit number, so '-' keeps later letters in place: "E-G"
    // gives unit 0 E, unit 1 none and unit 2 G.
    for (char c : letters)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'))
            return "drive letters are A to Z, or '-' for a unit without one";
    return "";
}

// The set is sorted by bank, then block, so equal sets give equal text, such as "0:5 1:2". An
// empty set gives an empty string, which ParseBlockList reads back as an empty set.
std::string FormatBlockList(const std::set<BlockAddr>& blocks) {
    std::string s;
    for (const auto& b : blocks) {
        if (!s.empty()) s += ' ';
        s += std::to_string(b.first) + ":" + std::to_string(b.second);
    }
    return s;
}

// Replaces the contents of out. On a malformed item it returns false, and out keeps the items read
// before it; duplicates collapse in the set.
bool ParseBlockList(const std::string& text, std::set<BlockAddr>* out) {
    std::istringstream in(text);
    std::string item;
    out->clear();
    while (in >> item) {
        int bank = 0, block = 0;
        char tail = 0;
        // The extra %c catches trailing characters: "0:5" converts two fields and passes, "0:5x"
        // converts three and "0:" one, and both are refused.
        if (std::sscanf(item.c_str(), "%d:%d%c", &bank, &block, &tail) != 2) return false;
        out->insert({bank, block});
    }
    return true;
}

// Gives the counts separated by blanks, or an empty string when all banks are alike; Parse turns
// that back into an empty list.
std::string DiskConfig::BankBlocksText() const {
    std::string s;
    for (int n : bankBlocks)
        s += (s.empty() ? "" : " ") + std::to_string(n);
    return s;
}

std::string DiskConfig::Format() const {
    char ids[32];
    // Both ids are written in hexadecimal without a prefix, as Parse reads them with %x: the
    // defaults give "3A51 0402".
    std::snprintf(ids, sizeof ids, "%04X %04X", usbVid, usbPid);
    std::ostringstream o;
    o << "gen=" << (gen == Generation::K401 ? "K401" : "K402") << "\n"
      << "revision=" << revision << "\n"
      << "banks=" << banks << "\n"
      << "blocks-per-bank=" << blocksPerBank << "\n"
      << "pages-per-block=" << pagesPerBlock << "\n"
      << "bank-blocks=" << BankBlocksText() << "\n"
      << "flash-type=" << flashType << "\n"
      << "vendor=" << vendor << "\n"
      << "product=" << product << "\n"
      << "serial=" << serial << "\n"
      << "letters=" << letters << "\n"
      << "inquiry-type=" << inquiryType << "\n"
      << "hw-write-protect=" << (hwWriteProtect ? 1 : 0) << "\n"
      << "strict=" << (strict ? 1 : 0) << "\n"
      << "high-speed=" << (highSpeed ? 1 : 0) << "\n"
      << "usb-ids=" << ids << "\n"
      << "factory-bad=" << FormatBlockList(factoryBad) << "\n"
      << "weak=" << FormatBlockList(weak) << "\n"
      << "weak-tail=" << FormatBlockList(weakTail) << "\n"
      << "hostile-seed=" << hostileSeed << "\n";
    return o.str();
}

// Keys that the text leaves out keep their present values, so a caller that wants defaults starts
// from a fresh DiskConfig. An error ends the reading at once, with the earlier lines already
// applied.
std::string DiskConfig::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place; kept, it would become part
        // of text values such as the serial.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' separates, so a value may contain more of them. Blanks are not
        // trimmed: "banks =2" is an unknown key.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return "no '=' in line: " + line;
        std::string key = line.substr(0, eq), v = line.substr(eq + 1);
        // Converted for every line but used only by the numeric keys. Text without a number gives
        // 0, which Check refuses for banks, for instance. The hostile seed is converted
        // separately, because its 32 unsigned bits do not fit an int.
        int n = std::atoi(v.c_str());
        if (key == "gen") {
            if (v == "K401")
                gen = Generation::K401;
            else if (v == "K402")
                gen = Generation::K402;
            else
                return "unknown generation " + v;
        } else if (key == "revision")
            revision = v;
        else if (key == "banks")
            banks = n;
        else if (key == "blocks-per-bank")
            blocksPerBank = n;
        else if (key == "pages-per-block")
            pagesPerBlock = n;
        else if (key == "bank-blocks") {
            std::istringstream counts(v);
            bankBlocks.clear();
            // Reads up to the end or the first item that is not a number; an empty value leaves
            // the list empty, meaning uniform banks.
            for (int c = 0; counts >> c;)
                bankBlocks.push_back(c);
        } else if (key == "flash-type")
            flashType = n;
        else if (key == "vendor")
            vendor = v;
        else if (key == "product")
            product = v;
        else if (key == "serial")
            serial = v;
        else if (key == "letters")
            letters = v;
        else if (key == "inquiry-type")
            inquiryType = n;
        else if (key == "hw-write-protect")
            hwWriteProtect = n != 0;
        else if (key == "strict")
            strict = n != 0;
        else if (key == "high-speed")
            highSpeed = n != 0;
        else if (key == "usb-ids") {
            unsigned vid = 0, pid = 0;
            // %x needs unsigned int targets, hence the two temporaries before the values are
            // narrowed to 16 bits.
            if (std::sscanf(v.c_str(), "%x %x", &vid, &pid) != 2) return "bad usb-ids " + v;
            usbVid = static_cast<uint16_t>(vid);
            usbPid = static_cast<uint16_t>(pid);
        } else if (key == "factory-bad") {
            if (!ParseBlockList(v, &factoryBad)) return "bad block list " + v;
        } else if (key == "weak") {
            if (!ParseBlockList(v, &weak)) return "bad block list " + v;
        } else if (key == "weak-tail") {
            if (!ParseBlockList(v, &weakTail)) return "bad block list " + v;
        } else if (key == "hostile-seed")
            hostileSeed = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        else
            return "unknown key " + key;
    }
    // Checked only after the last line, because the rules compare fields with each other and the
    // keys may come in any order.
    return Check();
}

}  // namespace qvsim
