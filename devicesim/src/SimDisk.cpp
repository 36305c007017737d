/*
 * Builds, writes and reads the command log's lines. CommandLogLine gathers the fields from a
 * command, its reply and its origin, FormatLogLine makes them one line of space-separated
 * key=value items, and ParseLog hands each line of a text to ParseLogLine and keeps those it
 * accepts.
 */
#include "SimDisk.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qvsim {

namespace {

const char* DirName(Dir d) {
    switch (d) {
        case Dir::None:
            return "none";
        case Dir::In:
            return "in";
        case Dir::Out:
            return "out";
        default:
            return "unspec";
    }
}

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Good:
            return "ok";
        case Outcome::CheckCondition:
            return "check";
        default:
            return "timeout";
    }
}

}  // namespace

LogLine CommandLogLine(const Command& command, const Reply& reply, const Origin& origin) {
    LogLine l;
    l.pid = GetCurrentProcessId();
    l.front = origin.front;
    l.disk = origin.disk;
    l.unit = command.unit;
    // Limits the bytes dumped to 0..16, while the length field keeps the number as received: a
    // cdbLength of 20 logs 16 bytes and len=20.
    int n = command.cdbLength < 0 ? 0 : command.cdbLength > 16 ? 16 : command.cdbLength;
    l.cdb = HexBytes(command.cdb, static_cast<size_t>(n));
    l.length = command.cdbLength;
    l.dir = DirName(command.dir);
    l.requested = command.length;
    l.delivered = reply.delivered;
    l.result = OutcomeName(reply.outcome);
    l.fault = reply.fault;
    l.timeout = command.timeout;
    return l;
}

std::string FormatLogLine(const LogLine& l) {
    char head[160];
    std::snprintf(head, sizeof head, "pid=%u front=%s disk=%d unit=%d cdb=", l.pid, l.front.c_str(), l.disk,
                  l.unit);
    char tail[160];
    std::snprintf(tail, sizeof tail, " len=%d dir=%s req=%u got=%u result=%s", l.length, l.dir.c_str(),
                  l.requested, l.delivered, l.result.c_str());
    // The hex is joined as a string, so it takes no room in the two fixed buffers, where snprintf
    // cuts off longer text.
    std::string s = head + l.cdb + tail;
    // Timeout and fault are written only when present; ParseLogLine resets its output first, so
    // their absence reads back as -1 and empty.
    if (l.timeout >= 0) s += " timeout=" + std::to_string(l.timeout);
    if (!l.fault.empty()) s += " fault=" + l.fault;
    return s;
}

bool ParseLogLine(const std::string& text, LogLine* out) {
    *out = LogLine();
    std::istringstream in(text);
    std::string item;
    int fields = 0;
    // Items split at whitespace, so a value must not contain any: "fault=a b" leaves "b" without
    // '=' and the whole line is rejected.
    while (in >> item) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        std::string k = item.substr(0, eq), v = item.substr(eq + 1);
        // Counted up front and taken back in the final else, so unknown keys are tolerated but
        // don't count.
        ++fields;
        if (k == "pid")
            out->pid = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        else if (k == "front")
            out->front = v;
        else if (k == "disk")
            out->disk = std::atoi(v.c_str());
        else if (k == "unit")
            out->unit = std::atoi(v.c_str());
        else if (k == "cdb")
            out->cdb = v;
        else if (k == "len")
            out->length = std::atoi(v.c_str());
        else if (k == "dir")
            out->dir = v;
        else if (k == "req")
            out->requested = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        else if (k == "got")
            out->delivered = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        else if (k == "result")
            out->result = v;
        else if (k == "fault")
            out->fault = v;
        else if (k == "timeout")
            out->timeout = std::atol(v.c_str());
        else
            --fields;
    }
    // Ten is the number of fields FormatLogLine always writes, pid to result. A line that ends
    // after got= has nine and is refused; an empty value such as "cdb=" still counts.
    return fields >= 10;
}

std::vector<LogLine> ParseLog(const std::string& text) {
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string line;
    // One LogLine serves every pass because ParseLogLine clears it before filling it.
    LogLine l;
    while (std::getline(in, line))
        if (ParseLogLine(line, &l)) lines.push_back(l);
    return lines;
}

}  // namespace qvsim
