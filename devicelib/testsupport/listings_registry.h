// Registry fixtures of the listing tests that run against the system's registry: keys and values
// written for one test and removed after it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Where SetupAPI finds the device keys it lists.
const char kEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\";
// SetupAPI lists a device key only when it names its setup class.
const char kDiskDriveClass[] = "{4D36E967-E325-11CE-BFC1-08002BE10318}";

class CRegistryFixture {
public:
    explicit CRegistryFixture(HKEY root = HKEY_LOCAL_MACHINE) : root_(root) {}
    ~CRegistryFixture() {
        for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
            HKEY key;
            if (RegOpenKeyExA(root_, it->first.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, it->second.c_str());
                RegCloseKey(key);
            }
        }
        for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
            RegDeleteKeyA(root_, it->c_str());
    }
    // Creates the key and every missing parent below `from`, remembering them for removal.
    void Key(const std::string& from, const std::string& rest) {
        std::string path = from;
        size_t start = 0;
        while (start <= rest.size()) {
            const size_t end = rest.find('\\', start);
            path += (path.empty() || path.back() == '\\' ? "" : "\\") +
                    rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            HKEY key;
            DWORD disposition = 0;
            if (RegCreateKeyExA(root_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                &disposition) == ERROR_SUCCESS) {
                if (disposition == REG_CREATED_NEW_KEY) keys_.push_back(path);
                RegCloseKey(key);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    void Value(const std::string& path, const std::string& name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &key, nullptr));
        RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
        values_.push_back({path, name});
    }
    void String(const std::string& path, const std::string& name, const std::string& text) {
        Value(path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }

private:
    HKEY root_;
    std::vector<std::string> keys_;
    std::vector<std::pair<std::string, std::string>> values_;
};
