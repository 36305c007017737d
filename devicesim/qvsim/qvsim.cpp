// qvsim: the command line of the simulated disks, for tests and scripts.
//   qvsim create DIR --gen K401|K402 [--revision 2.10] [--banks 1] [--blocks-per-bank 1024]
//                    [--pages-per-block 32] [--flash-type 0] [--vendor USB-DISK]
//                    [--product QUARVEL_FLASHUSB] [--serial 0123456789] [--letters EFGHIJKL] [--formatted]
//   qvsim replug DIR
//   qvsim fault DIR SELECTOR KIND [--nth N] [--count K]  |  qvsim fault DIR --clear
//       SELECTOR: a command name (read-spare, write-block, ...; "any" for every command) or
//       its hex form ("F1.0D" for a second-generation sub-operation, "F4", "28").
//       KIND: fail, timeout, short, corrupt, erase-system, erase-system-notemp, bad, weak,
//       erase-block, banks0, banks9, pages0, zones9, serial255, revision-low.
//       --nth N fires on the N-th matching command (default: the next one), and on the K-1
//       after it with --count K (default 1).
//   qvsim export DIR ZONE FILE
//   qvsim log DIR [--clear]
//   qvsim info DIR
// Exit code 0 on success, 1 when the operation fails, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageStore.h"

using namespace qvsim;

namespace {

int Usage(const std::string& message) {
    std::fprintf(stderr, "qvsim: %s\n", message.c_str());
    return 2;
}

int Failed(const std::string& message) {
    std::fprintf(stderr, "qvsim: %s\n", message.c_str());
    return 1;
}

bool Number(const std::string& text, int* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) return false;
    *out = static_cast<int>(v);
    return true;
}

int Create(const std::string& dir, const std::vector<std::string>& args) {
    DiskConfig c;
    bool formatted = false, haveGen = false, haveRevision = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--formatted") {
            formatted = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
        const std::string& v = args[++i];
        int n = 0;
        bool numeric =
            a == "--banks" || a == "--blocks-per-bank" || a == "--pages-per-block" || a == "--flash-type";
        if (numeric && !Number(v, &n)) return Usage("option " + a + " takes a number, not " + v);
        if (a == "--gen") {
            if (v == "K401")
                c.gen = Generation::K401;
            else if (v == "K402")
                c.gen = Generation::K402;
            else
                return Usage("--gen is K401 or K402, not " + v);
            haveGen = true;
        } else if (a == "--revision") {
            c.revision = v;
            haveRevision = true;
        } else if (a == "--banks")
            c.banks = n;
        else if (a == "--blocks-per-bank")
            c.blocksPerBank = n;
        else if (a == "--pages-per-block")
            c.pagesPerBlock = n;
        else if (a == "--flash-type")
            c.flashType = n;
        else if (a == "--vendor")
            c.vendor = v;
        else if (a == "--product")
            c.product = v;
        else if (a == "--serial")
            c.serial = v;
        else if (a == "--letters")
            c.letters = v;
        else
            return Usage("unknown option " + a);
    }
    if (!haveGen) return Usage("create needs --gen K401 or --gen K402");
    if (!haveRevision) c.revision = c.gen == Generation::K401 ? "1.10" : "2.10";
    std::string why = c.Check();
    if (!why.empty()) return Usage(why);
    std::string error;
    if (!ImageStore::Create(dir, c, formatted, &error)) return Failed(error);
    return 0;
}

int ArmFault(ImageStore& disk, const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--clear")
        return disk.ClearFaults() ? 0 : Failed("cannot clear the faults");
    if (args.size() < 2) return Usage("fault DIR SELECTOR KIND [--nth N] [--count K], or fault DIR --clear");
    qvsim::Fault f;
    f.selector = args[0];
    if (!IsKnownSelector(f.selector))
        return Usage("unknown command selector " + f.selector + " (one of " + CommandNames() +
                     ", or a hex form such as F1.0D, F4 or 28)");
    if (!ParseFaultKind(args[1], &f.kind))
        return Usage("unknown fault kind " + args[1] + " (one of " + FaultKindNames() + ")");
    for (size_t i = 2; i < args.size(); i += 2) {
        int n = 0;
        if (i + 1 >= args.size() || !Number(args[i + 1], &n) || n < 1)
            return Usage("option " + args[i] + " takes a number of 1 or more");
        if (args[i] == "--nth")
            f.nth = n;
        else if (args[i] == "--count")
            f.count = n;
        else
            return Usage("unknown option " + args[i]);
    }
    return disk.ArmFault(f) ? 0 : Failed("cannot arm the fault");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage("usage: qvsim create|replug|fault|export|log|info DIR ...");
    std::string verb = argv[1], dir = argv[2];
    std::vector<std::string> args(argv + 3, argv + argc);
    if (verb == "create") return Create(dir, args);

    ImageStore disk(dir);
    std::string error;
    bool known = verb == "replug" || verb == "fault" || verb == "export" || verb == "log" || verb == "info";
    if (!known) return Usage("unknown command " + verb);
    if (!disk.Exists(&error)) return Failed(error);
    if (verb == "replug") {
        if (!args.empty()) return Usage("replug takes no options");
        return disk.Replug() ? 0 : Failed("cannot replug");
    }
    if (verb == "fault") return ArmFault(disk, args);
    if (verb == "export") {
        int zone = 0;
        if (args.size() != 2 || !Number(args[0], &zone)) return Usage("export DIR ZONE FILE");
        return disk.ExportZone(zone, args[1], &error) ? 0 : Failed(error);
    }
    if (verb == "log") {
        if (args.empty()) {
            std::fputs(disk.LogText().c_str(), stdout);
            return 0;
        }
        if (args.size() == 1 && args[0] == "--clear")
            return disk.ClearLog() ? 0 : Failed("cannot clear the log");
        return Usage("log DIR [--clear]");
    }
    if (!args.empty()) return Usage("info takes no options");
    std::fputs(disk.Info().c_str(), stdout);
    return 0;
}
