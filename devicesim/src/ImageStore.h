// A simulated disk kept in an image directory, so that it outlives a process and can be
// shared by several (the manager and the log-in program, a test and qvsim.exe):
//   config.ini    the disk's fixed properties (DiskConfig)
//   flash.bin     the flash array, 528 bytes per page (sparse: holes are erased flash)
//   sectors.bin   the logical sectors (sparse: holes read as zeros)
//   ram.ini       the device's RAM state
//   faults.txt    armed faults
//   commands.log  one line per command block received
// Every command runs under a named mutex and writes its state through before the mutex
// is released. A process keeps what it read of a disk until another process changes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DeviceModel.h"
#include "SimDisk.h"
#include "TextFiles.h"

namespace qvsim {

class ImageStore final : public ISimDisk {
public:
    explicit ImageStore(std::string dir);

    // Makes a new disk in dir (created when missing; an existing disk there is replaced).
    static bool Create(const std::string& dir, const DiskConfig& config, bool formatted, std::string* error);
    // True when dir holds a disk; error says why not.
    bool Exists(std::string* error) const;

    Reply Execute(const Command& command, const Origin& origin) override;
    // Runs fn on the disk's model under the mutex and saves what it changed.
    bool With(const std::function<void(DeviceModel&, DiskConfig&, RamState&, FaultPlan&)>& fn);

    // The configuration and RAM state as saved, without running the device.
    bool Peek(DiskConfig* config, RamState* ram) const override;
    bool Replug() override;
    // While a front holds a disk (an open volume), its image files stay open between commands.
    static void Hold(const std::string& dir);
    static void Release(const std::string& dir);
    void Hold() override { Hold(dir_); }
    void Release() override { Release(dir_); }
    bool ArmFault(const Fault& fault);
    bool ClearFaults();
    std::string LogText() const;
    std::vector<LogLine> Log() const;
    bool ClearLog();
    // Writes the zone's sectors, front area included, as the system block on the flash
    // lays the zones out now.
    bool ExportZone(int zone, const std::string& file, std::string* error);
    std::string Info();
    // One disk taken out of a USB port and another put in its place: the two
    // directories exchange their disks (every state file, the log included) under
    // both disks' mutexes, and every process reads each of them anew.
    static bool Swap(const std::string& slotDir, const std::string& otherDir);

    const std::string& Dir() const { return dir_; }
    std::string Path(const char* name) const { return dir_ + "\\" + name; }

private:
    std::string dir_;
};

// The image directories named in QRVL_SIM_DISKS (';'-separated), in order.
std::vector<std::string> SimDisksFromEnvironment();

bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace qvsim
