#pragma once

#include "platform/Clock.h"
#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The value helpers through which every setting is read and written. Each call opens and closes
// the settings key; nothing is cached, so another process's writes are seen at once.
//
// Location: bCommon selects the machine-wide key; otherwise a non-empty userSid selects that
// user's hive and an empty one the current user's.
class CRegistryStore {
public:
    // Every value of one location read at once; answers exactly as the single-value readers would
    // have at the moment of the read. For loading a whole record with one read of the key.
    class Snapshot {
    public:
        std::string GetString(std::string_view name, std::string_view defaultValue) const;
        int32_t GetInt(std::string_view name, int32_t defaultValue) const;

    private:
        friend class CRegistryStore;
        const platform::RegValue* Find(std::string_view name) const;

        platform::RegError m_openError = platform::RegError::FileNotFound;
        bool m_readDenied = false;
        std::vector<platform::NamedRegValue> m_values;
    };

    static constexpr std::string_view kSettingsKey = platform::kSettingsKey;
    static constexpr std::string_view kAccessDenied = "Access Denied";

    CRegistryStore(platform::Registry& registry, const platform::Clock& clock);

    std::string GetProfileStringNew(bool bCommon, std::string_view name, std::string_view defaultValue,
        std::string_view userSid) const;
    int32_t GetProfileIntNew(bool bCommon, std::string_view name, int32_t defaultValue, std::string_view userSid) const;
    bool WriteProfileStringNew(bool bCommon, std::string_view name, std::string_view value, std::string_view userSid);
    bool WriteProfileIntNew(bool bCommon, std::string_view name, int32_t value, std::string_view userSid);

    Snapshot ReadProfileSnapshot(bool bCommon, std::string_view userSid) const;
    // Writes several values with one replacement of the key; true when all were written.
    bool WriteProfileValues(bool bCommon, const std::vector<platform::NamedRegValue>& values, std::string_view userSid);

    bool CanWriteCommonSettings();
    bool DeleteCommonValue(std::string_view name);

    // Times are seconds since 1970 UTC. The three update-time helpers use the current user's or
    // the machine's key, never another user's hive.
    int64_t ReadLastSuccessfulUpdate(bool bCommon) const;
    bool WriteLastSuccessfulUpdate(bool bCommon, int64_t time);
    bool IsUpdateDue(bool bCommon, int32_t intervalHours) const;

    platform::Registry& Registry() const { return m_registry; }
    const platform::Clock& Clock() const { return m_clock; }

private:
    platform::Registry& m_registry;
    const platform::Clock& m_clock;
};

} // namespace qor
