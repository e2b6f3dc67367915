/*
 * Implements the registry interface on the Win32 registry calls. OpenKey and CreateKey both go
 * through Open, which returns a WinRegistryKey that owns the opened handle. Its methods convert
 * between the interface's form (UTF-8 text without a terminator, DWORD and binary bytes as they
 * are) and the stored form (UTF-16 with a terminator). Win32 failure statuses are returned as
 * RegError numbers, and OpenRegistryKey also serves the security code.
 */
#include "platform/win32/WinRegistry.h"

#include "platform/win32/RegistryKeyHandle.h"
#include "platform/win32/WideText.h"

#include <cstring>

namespace qor::platform::win32 {

// A value outside the three cases falls back to HKEY_CURRENT_USER.
HKEY PredefinedKey(RegRoot root)
{
    switch (root) {
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::Users: return HKEY_USERS;
    }
    return HKEY_CURRENT_USER;
}

LONG OpenRegistryKey(RegRoot root, std::string_view path, REGSAM access, bool create, RegistryKeyHandle& key)
{
    std::wstring widePath = WideFromUtf8(path);
    // Creating opens the key if it exists and otherwise makes it, with any missing intermediate
    // keys, as a non-volatile key kept across restarts.
    if (create)
        return RegCreateKeyExW(PredefinedKey(root), widePath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
            nullptr, key.out(), nullptr);
    return RegOpenKeyExW(PredefinedKey(root), widePath.c_str(), 0, access, key.out());
}

namespace {

RegError ErrorOf(LONG status)
{
    // The Win32 status number is carried over unchanged.
    return RegError(int32_t(status));
}

// The stored form of a value: text in UTF-16 with its terminating zero, everything else as is.
std::vector<uint8_t> StoredBytes(const RegValue& value)
{
    if (value.type != RegType::String)
        return value.data;
    std::wstring wide = WideFromUtf8(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
    // Example: "abc" gives three UTF-16 units, so 8 zeroed bytes are allocated and 6 are copied,
    // leaving a 2-byte terminator.
    std::vector<uint8_t> bytes((wide.size() + 1) * sizeof(wchar_t), 0);
    std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(wchar_t));
    return bytes;
}

class WinRegistryKey final : public RegistryKey {
public:
    explicit WinRegistryKey(RegistryKeyHandle key) : m_key(std::move(key)) { }

    RegError QueryValue(std::string_view name, size_t bufferSize, RegValue& out) const override
    {
        std::wstring wideName = WideFromUtf8(name);
        DWORD type = 0;
        std::vector<uint8_t> stored;
        // The value may grow between the size query and the read: ask again until it fits.
        for (;;) {
            DWORD size = 0;
            LONG status = RegQueryValueExW(m_key.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
            if (status != ERROR_SUCCESS)
                return ErrorOf(status);
            stored.assign(size, 0);
            status = RegQueryValueExW(m_key.get(), wideName.c_str(), nullptr, &type, stored.data(), &size);
            if (status == ERROR_MORE_DATA)
                continue;
            if (status != ERROR_SUCCESS)
                return ErrorOf(status);
            stored.resize(size);
            break;
        }

        RegValue value;
        // REG_SZ and REG_EXPAND_SZ become text, with environment references left unexpanded; every
        // type other than REG_DWORD, such as multi-string or QWORD, comes back as Binary and its
        // stored type is lost.
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // An odd trailing byte, if any, is dropped by the division to whole UTF-16 units.
            std::wstring_view wide(reinterpret_cast<const wchar_t*>(stored.data()), stored.size() / sizeof(wchar_t));
            // Stored text may or may not carry its terminating zero; the interface's text has none.
            if (size_t end = wide.find(L'\0'); end != std::wstring_view::npos)
                wide = wide.substr(0, end);
            std::string utf8 = Utf8FromWide(wide);
            value = MakeStringValue(utf8);
            break;
        }
        case REG_DWORD:
            value = RegValue { RegType::Dword, std::move(stored) };
            break;
        default:
            value = RegValue { RegType::Binary, std::move(stored) };
            break;
        }
        // The limit applies to the converted data, so for text it is the UTF-8 length. On a miss,
        // out gets only the type and zeroed data of the needed size: a 16-byte binary value asked
        // for with bufferSize 8 yields MoreData and 16 zero bytes.
        if (value.data.size() > bufferSize) {
            out.type = value.type;
            out.data.assign(value.data.size(), 0);
            return RegError::MoreData;
        }
        out = std::move(value);
        return RegError::Success;
    }

    RegError SetValue(std::string_view name, const RegValue& value) override
    {
        std::vector<uint8_t> bytes = StoredBytes(value);
        DWORD type = value.type == RegType::String ? REG_SZ : value.type == RegType::Dword ? REG_DWORD : REG_BINARY;
        return ErrorOf(RegSetValueExW(m_key.get(), WideFromUtf8(name).c_str(), 0, type, bytes.data(), DWORD(bytes.size())));
    }

    RegError DeleteValue(std::string_view name) override
    {
        return ErrorOf(RegDeleteValueW(m_key.get(), WideFromUtf8(name).c_str()));
    }

    std::vector<std::string> ValueNames() const override
    {
        std::vector<std::string> names;
        DWORD count = 0;
        DWORD longest = 0;
        // If the key's information cannot be read, the list is empty.
        if (RegQueryInfoKeyW(m_key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest,
                nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        // The longest name is counted without its terminator, hence one more character.
        std::wstring name(longest + 1, L'\0');
        for (DWORD index = 0;; ++index) {
            // On input this is the buffer's capacity including the terminator; on output it is the
            // name's length without it.
            DWORD length = DWORD(name.size());
            LONG status = RegEnumValueW(m_key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA) {
                // A longer name arrived since the count: make room and read this index again.
                name.resize(name.size() * 2);
                // The index is unsigned, so at 0 this wraps round and the loop's increment brings
                // it back to 0.
                --index;
                continue;
            }
            // ERROR_NO_MORE_ITEMS past the last value ends the list, as does any other failure,
            // keeping the names read so far.
            if (status != ERROR_SUCCESS)
                break;
            names.push_back(Utf8FromWide(std::wstring_view(name.data(), length)));
        }
        return names;
    }

private:
    RegistryKeyHandle m_key;
};

OpenKeyResult Open(RegRoot root, std::string_view path, bool create)
{
    RegistryKeyHandle key;
    // Read and write where allowed; a key only readable to this user still opens for reading.
    LONG status = OpenRegistryKey(root, path, KEY_READ | KEY_WRITE, create, key);
    // Only access denied triggers the retry; a missing key and other failures return at once.
    // Writes through a key opened read-only fail with their own status.
    if (status == ERROR_ACCESS_DENIED)
        status = OpenRegistryKey(root, path, KEY_READ, create, key);
    if (status != ERROR_SUCCESS)
        return { ErrorOf(status), nullptr };
    return { RegError::Success, std::make_unique<WinRegistryKey>(std::move(key)) };
}

} // namespace

OpenKeyResult WinRegistry::OpenKey(RegRoot root, std::string_view path)
{
    return Open(root, path, false);
}

OpenKeyResult WinRegistry::CreateKey(RegRoot root, std::string_view path)
{
    return Open(root, path, true);
}

} // namespace qor::platform::win32

namespace qor::platform {

// Each call makes a separate WinRegistry, which has no state of its own.
std::unique_ptr<Registry> CreateSystemRegistry()
{
    return std::make_unique<win32::WinRegistry>();
}

} // namespace qor::platform
