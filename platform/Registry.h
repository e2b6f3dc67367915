#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

// Error numbers keep the values callers already compare against (5 is access denied everywhere).
enum class RegError : int32_t {
    Success = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    InvalidData = 13,
    MoreData = 234,
};

enum class RegRoot { CurrentUser, LocalMachine, Users };

// The key under a root that holds the screen saver's settings.
constexpr std::string_view kSettingsKey = "Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver";

enum class RegType : uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegValue {
    RegType type = RegType::String;
    std::vector<uint8_t> data;
};

struct NamedRegValue {
    std::string name;
    RegValue value;
};

// An open key. Every call reads or writes the backing store afresh: nothing is cached, so values
// written by other processes are seen at once.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    // Copies the value into `out` when its data fits in `bufferSize` bytes; otherwise answers
    // MoreData and reports the size needed in `out.data.size()` with no data copied.
    virtual RegError QueryValue(std::string_view name, size_t bufferSize, RegValue& out) const = 0;
    virtual RegError SetValue(std::string_view name, const RegValue& value) = 0;
    virtual RegError DeleteValue(std::string_view name) = 0;
    // Names of the values the key holds, in stored order.
    virtual std::vector<std::string> ValueNames() const = 0;

    // Every value in one read, for callers that need a whole record: one consistent view.
    virtual RegError ReadAllValues(std::vector<NamedRegValue>& out) const;
    // Sets several values in one replacement of the key's contents; each is set as SetValue would.
    virtual RegError SetValues(const std::vector<NamedRegValue>& values);
};

struct OpenKeyResult {
    RegError error = RegError::FileNotFound;
    std::unique_ptr<RegistryKey> key;
};

// The hierarchical settings store. `path` uses "\" between key names, as the settings key does;
// under RegRoot::Users its first component is the user's security identifier text.
class Registry {
public:
    virtual ~Registry() = default;

    virtual OpenKeyResult OpenKey(RegRoot root, std::string_view path) = 0;
    // Opens the key, creating it and any missing keys on its path.
    virtual OpenKeyResult CreateKey(RegRoot root, std::string_view path) = 0;
};

// The system's registry: the Windows registry, or on Linux the folders that the environment names.
std::unique_ptr<Registry> CreateSystemRegistry();

RegValue MakeStringValue(std::string_view text);
RegValue MakeDwordValue(uint32_t value);
RegValue MakeBinaryValue(std::vector<uint8_t> bytes);

} // namespace qor::platform
