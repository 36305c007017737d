#pragma once
// Distinct system colours for the life of a scope. The default theme makes
// several colours alike (menus are white), which would hide which one a
// painter chose; the colours outlive the process in the session's server, so
// the scope puts the old ones back.
#include <windows.h>

#include <utility>
#include <vector>

namespace qvtest {

class SysColors {
public:
    explicit SysColors(std::vector<std::pair<int, COLORREF>> colors) {
        for (auto& c : colors) {
            indexes_.push_back(c.first);
            saved_.push_back(::GetSysColor(c.first));
            wanted_.push_back(c.second);
        }
        ::SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), wanted_.data());
    }
    ~SysColors() { ::SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), saved_.data()); }
    SysColors(const SysColors&) = delete;
    SysColors& operator=(const SysColors&) = delete;

private:
    std::vector<int> indexes_;
    std::vector<COLORREF> saved_;
    std::vector<COLORREF> wanted_;
};

}  // namespace qvtest
