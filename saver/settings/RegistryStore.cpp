/*
 * Maps every settings read and write onto one registry location chosen by LocationOf, and opens
 * the key anew for each call. String reads cut the stored bytes at the first zero and turn an
 * access-denied key into the kAccessDenied text. Integer reads join up to four little-endian
 * bytes. Snapshot reads all values of a location once and answers later lookups from that copy.
 * The last-success time lives in the current user's or the machine's key as eight little-endian
 * bytes, and IsUpdateDue compares it with the clock.
 */
#include "saver/settings/RegistryStore.h"

#include "common/trace/DebugLog.h"

#include <algorithm>

namespace qor {

using platform::RegError;
using platform::RegRoot;

namespace {

constexpr std::string_view kLastSucRemoteUpdate = "LastSucRemoteUpdate";

struct Location {
    RegRoot root;
    std::string path;
};

// The machine-wide key wins over any userSid; a user's key sits under Users as "<sid>\<settings
// key>".
Location LocationOf(bool bCommon, std::string_view userSid)
{
    if (bCommon)
        return { RegRoot::LocalMachine, std::string(CRegistryStore::kSettingsKey) };
    if (userSid.empty())
        return { RegRoot::CurrentUser, std::string(CRegistryStore::kSettingsKey) };
    return { RegRoot::Users, std::string(userSid) + "\\" + std::string(CRegistryStore::kSettingsKey) };
}

// The text of a zero-filled buffer: everything up to the first zero byte.
std::string TextOf(const std::vector<uint8_t>& bytes)
{
    // Without a zero byte, the whole buffer is the text.
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), end);
}

} // namespace

CRegistryStore::CRegistryStore(platform::Registry& registry, const platform::Clock& clock)
    : m_registry(registry)
    , m_clock(clock)
{
}

std::string CRegistryStore::GetProfileStringNew(bool bCommon, std::string_view name,
    std::string_view defaultValue, std::string_view userSid) const
{
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.OpenKey(where.root, where.path);
    // Access denied gives the kAccessDenied text rather than the default; any other open failure
    // gives the default.
    if (opened.error == RegError::AccessDenied) {
        DebugLog("GetProfileStringNew - ERROR_ACCESS_DENIED");
        return std::string(kAccessDenied);
    }
    if (opened.error != RegError::Success) {
        DebugLog("GetProfileStringNew - ERROR = %i returning Default", int(opened.error));
        return std::string(defaultValue);
    }

    constexpr size_t kFirstBuffer = 512;
    platform::RegValue value;
    switch (opened.key->QueryValue(name, kFirstBuffer, value)) {
    case RegError::Success:
        return TextOf(value.data);
    case RegError::AccessDenied:
        return std::string(kAccessDenied);
    // For a value longer than 512 bytes, the retry asks for twice the size the first query left in
    // value.data, and a second failure falls back to the default.
    case RegError::MoreData: {
        size_t needed = value.data.size();
        if (opened.key->QueryValue(name, needed * 2, value) == RegError::Success)
            return TextOf(value.data);
        return std::string(defaultValue);
    }
    default:
        return std::string(defaultValue);
    }
}

int32_t CRegistryStore::GetProfileIntNew(bool bCommon, std::string_view name, int32_t defaultValue,
    std::string_view userSid) const
{
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.OpenKey(where.root, where.path);
    if (opened.error != RegError::Success)
        return defaultValue;
    platform::RegValue value;
    // Reads at most four bytes and joins them little-endian, so bytes 2C 01 give 300.
    if (opened.key->QueryValue(name, 4, value) != RegError::Success)
        return defaultValue;
    // The stored type is not checked: whatever fits in the four bytes is the number.
    uint32_t number = 0;
    for (size_t i = 0; i < value.data.size() && i < 4; ++i)
        number |= uint32_t(value.data[i]) << (8 * i);
    return int32_t(number);
}

bool CRegistryStore::WriteProfileStringNew(bool bCommon, std::string_view name, std::string_view value,
    std::string_view userSid)
{
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.CreateKey(where.root, where.path);
    if (opened.error != RegError::Success)
        return false;
    // True only when the key was opened or created and the value was written.
    return opened.key->SetValue(name, platform::MakeStringValue(value)) == RegError::Success;
}

bool CRegistryStore::WriteProfileIntNew(bool bCommon, std::string_view name, int32_t value, std::string_view userSid)
{
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.CreateKey(where.root, where.path);
    if (opened.error != RegError::Success)
        return false;
    return opened.key->SetValue(name, platform::MakeDwordValue(uint32_t(value))) == RegError::Success;
}

CRegistryStore::Snapshot CRegistryStore::ReadProfileSnapshot(bool bCommon, std::string_view userSid) const
{
    Snapshot snapshot;
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.OpenKey(where.root, where.path);
    // The open error is kept so that GetString and GetInt can answer as the single-value readers
    // would; a refused read of the values is recorded separately.
    snapshot.m_openError = opened.error;
    if (opened.error == RegError::Success)
        snapshot.m_readDenied = opened.key->ReadAllValues(snapshot.m_values) == RegError::AccessDenied;
    return snapshot;
}

const platform::RegValue* CRegistryStore::Snapshot::Find(std::string_view name) const
{
    // Names are compared ignoring ASCII case only, and the first match in read order wins.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (const platform::NamedRegValue& v : m_values) {
        if (v.name.size() == name.size()
            && std::equal(name.begin(), name.end(), v.name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
            return &v.value;
    }
    return nullptr;
}

std::string CRegistryStore::Snapshot::GetString(std::string_view name, std::string_view defaultValue) const
{
    if (m_openError == RegError::AccessDenied) {
        DebugLog("GetProfileStringNew - ERROR_ACCESS_DENIED");
        return std::string(kAccessDenied);
    }
    if (m_openError != RegError::Success) {
        DebugLog("GetProfileStringNew - ERROR = %i returning Default", int(m_openError));
        return std::string(defaultValue);
    }
    // A key that opened but refused the read of its values gives kAccessDenied for every name.
    if (m_readDenied)
        return std::string(kAccessDenied);
    const platform::RegValue* value = Find(name);
    return value ? TextOf(value->data) : std::string(defaultValue);
}

int32_t CRegistryStore::Snapshot::GetInt(std::string_view name, int32_t defaultValue) const
{
    const platform::RegValue* value = m_openError == RegError::Success ? Find(name) : nullptr;
    // Values longer than four bytes give the default; shorter ones are joined little-endian, so a
    // single byte 07 gives 7.
    if (!value || value->data.size() > 4)
        return defaultValue;
    uint32_t number = 0;
    for (size_t i = 0; i < value->data.size(); ++i)
        number |= uint32_t(value->data[i]) << (8 * i);
    return int32_t(number);
}

bool CRegistryStore::WriteProfileValues(bool bCommon, const std::vector<platform::NamedRegValue>& values,
    std::string_view userSid)
{
    Location where = LocationOf(bCommon, userSid);
    platform::OpenKeyResult opened = m_registry.CreateKey(where.root, where.path);
    if (opened.error != RegError::Success)
        return false;
    return opened.key->SetValues(values) == RegError::Success;
}

bool CRegistryStore::CanWriteCommonSettings()
{
    // Tests write access by writing value "A" as 1 in the machine-wide key and then removing it;
    // the removal's outcome does not change the answer.
    if (!WriteProfileIntNew(true, "A", 1, ""))
        return false;
    DeleteCommonValue("A");
    return true;
}

bool CRegistryStore::DeleteCommonValue(std::string_view name)
{
    platform::OpenKeyResult opened = m_registry.OpenKey(RegRoot::LocalMachine, kSettingsKey);
    if (opened.error != RegError::Success)
        return false;
    // The delete's result is not checked, so true means only that the key opened.
    opened.key->DeleteValue(name);
    return true;
}

int64_t CRegistryStore::ReadLastSuccessfulUpdate(bool bCommon) const
{
    RegRoot root = bCommon ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    platform::OpenKeyResult opened = m_registry.OpenKey(root, kSettingsKey);
    // A key that cannot be opened gives 1 and a missing value gives 0; IsUpdateDue treats both as
    // never updated.
    if (opened.error != RegError::Success)
        return 1;
    platform::RegValue value;
    if (opened.key->QueryValue(kLastSucRemoteUpdate, 8, value) != RegError::Success)
        return 0;
    uint64_t time = 0;
    // Up to eight bytes, little-endian, as WriteLastSuccessfulUpdate stores them.
    for (size_t i = 0; i < value.data.size() && i < 8; ++i)
        time |= uint64_t(value.data[i]) << (8 * i);
    return int64_t(time);
}

bool CRegistryStore::WriteLastSuccessfulUpdate(bool bCommon, int64_t time)
{
    RegRoot root = bCommon ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    platform::OpenKeyResult opened = m_registry.CreateKey(root, kSettingsKey);
    if (opened.error == RegError::Success) {
        std::vector<uint8_t> bytes(8);
        for (size_t i = 0; i < 8; ++i)
            bytes[i] = uint8_t(uint64_t(time) >> (8 * i));
        opened.key->SetValue(kLastSucRemoteUpdate, platform::MakeBinaryValue(std::move(bytes)));
    }
    return true;
}

bool CRegistryStore::IsUpdateDue(bool bCommon, int32_t intervalHours) const
{
    int64_t last = ReadLastSuccessfulUpdate(bCommon);
    if (last == 0 || last == 1)
        return true;
    // Counts whole hours, truncated: 9000 seconds since the last success count as 2, so an
    // interval of 3 is not yet due.
    int64_t hours = (m_clock.Now() - last) / 3600;
    return hours >= intervalHours;
}

} // namespace qor
