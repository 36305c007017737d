/*
 * Runs the device model over in-memory stores, with one critical section serialising commands,
 * peeks, replugs, fault arming and log access. Execute passes a command to the model and turns its
 * reply into a log line. Create checks the configuration first, because the constructor does not.
 */
#include "MemoryDisk.h"

namespace qvsim {

MemoryDisk::MemoryDisk(const DiskConfig& config) : config_(config) {
    InitializeCriticalSection(&lock_);
    model_.reset(new DeviceModel(config_, ram_, flash_, sectors_, &plan_));
}

MemoryDisk::~MemoryDisk() {
    model_.reset();
    DeleteCriticalSection(&lock_);
}

std::unique_ptr<MemoryDisk> MemoryDisk::Create(const DiskConfig& config, bool formatted, std::string* error) {
    const std::string why = config.Check();
    if (!why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<MemoryDisk> disk(new MemoryDisk(config));
    // Formatting calls the model directly, so it leaves no line in the command log.
    if (formatted && !disk->model_->CheckDisk()) {
        if (error) *error = "the check disk found too few good blocks";
        return nullptr;
    }
    return disk;
}

Reply MemoryDisk::Execute(const Command& command, const Origin& origin) {
    SectionLock g(lock_);
    Reply reply;
    // An unplugged disk answers before the model or the log is touched.
    if (!plugged_) {
        reply.outcome = Outcome::Timeout;
        return reply;
    }
    reply = model_->Execute(command);
    log_ += FormatLogLine(CommandLogLine(command, reply, origin)) + "\n";
    return reply;
}

bool MemoryDisk::Peek(DiskConfig* config, RamState* ram) const {
    SectionLock g(lock_);
    if (!plugged_) return false;
    *config = config_;
    *ram = ram_;
    return true;
}

bool MemoryDisk::Replug() {
    SectionLock g(lock_);
    plugged_ = true;
    // Unlike PlugIn, which only sets the flag, this also powers the model on.
    model_->PowerOn();
    return true;
}

void MemoryDisk::ArmFault(const Fault& fault) {
    SectionLock g(lock_);
    plan_.faults.push_back(fault);
}

std::string MemoryDisk::LogText() const {
    SectionLock g(lock_);
    return log_;
}

void MemoryDisk::ClearLog() {
    SectionLock g(lock_);
    log_.clear();
}

}  // namespace qvsim
