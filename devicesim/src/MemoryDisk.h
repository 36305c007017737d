// A simulated disk held in this process's memory: the device model over in-memory flash and
// sectors, with the fault plan and command log a disk in an image directory has. Tests make
// one, reach its model and state directly, and hand it to the NT front (CreateSimOsSeam) so
// that the library's own transports reach it through the OS seam.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ByteStore.h"
#include "DeviceModel.h"
#include "FaultPlan.h"
#include "SimDisk.h"

namespace qvsim {

class MemoryDisk final : public ISimDisk {
public:
    // A new disk of this configuration, formatted by the device's own check disk when asked;
    // null with the reason in error when the configuration cannot exist or the check fails.
    static std::unique_ptr<MemoryDisk> Create(const DiskConfig& config, bool formatted, std::string* error);
    ~MemoryDisk() override;
    MemoryDisk(const MemoryDisk&) = delete;
    MemoryDisk& operator=(const MemoryDisk&) = delete;

    Reply Execute(const Command& command, const Origin& origin) override;
    bool Peek(DiskConfig* config, RamState* ram) const override;
    bool Replug() override;

    // Pulled out: commands time out and the fronts no longer list the disk. The state is kept.
    void Unplug() { plugged_ = false; }
    void PlugIn() { plugged_ = true; }

    // The device and what it holds. Not locked: touch them while no command runs.
    DeviceModel& Model() { return *model_; }
    DiskConfig& Config() { return config_; }
    RamState& Ram() { return ram_; }
    FaultPlan& Faults() { return plan_; }
    IByteStore& Flash() { return flash_; }
    IByteStore& Sectors() { return sectors_; }

    void ArmFault(const Fault& fault);
    std::string LogText() const;
    std::vector<LogLine> Log() const { return ParseLog(LogText()); }
    void ClearLog();

private:
    explicit MemoryDisk(const DiskConfig& config);

    mutable CRITICAL_SECTION lock_;
    bool plugged_ = true;
    DiskConfig config_;
    RamState ram_;
    FaultPlan plan_;
    MemoryStore flash_{0xFF}, sectors_{0x00};
    std::unique_ptr<DeviceModel> model_;
    std::string log_;
};

}  // namespace qvsim
