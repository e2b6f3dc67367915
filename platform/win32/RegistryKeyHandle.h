#pragma once

#include "platform/Registry.h"

#include <string_view>
#include <windows.h>

namespace qor::platform::win32 {

// Owns an open registry key and closes it.
class RegistryKeyHandle {
public:
    RegistryKeyHandle() = default;
    explicit RegistryKeyHandle(HKEY key) : m_key(key) { }
    ~RegistryKeyHandle() { Reset(); }
    RegistryKeyHandle(RegistryKeyHandle&& other) noexcept : m_key(other.m_key) { other.m_key = nullptr; }
    RegistryKeyHandle& operator=(RegistryKeyHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_key = other.m_key;
            other.m_key = nullptr;
        }
        return *this;
    }
    RegistryKeyHandle(const RegistryKeyHandle&) = delete;
    RegistryKeyHandle& operator=(const RegistryKeyHandle&) = delete;

    HKEY get() const { return m_key; }
    HKEY* out()
    {
        Reset();
        return &m_key;
    }

private:
    void Reset()
    {
        if (m_key)
            RegCloseKey(m_key);
        m_key = nullptr;
    }
    HKEY m_key = nullptr;
};

HKEY PredefinedKey(RegRoot root);

// Opens (or with `create`, creates) the key at `path` under `root` with the access asked for.
// Answers the system's error number.
LONG OpenRegistryKey(RegRoot root, std::string_view path, REGSAM access, bool create, RegistryKeyHandle& key);

} // namespace qor::platform::win32
