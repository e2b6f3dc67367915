#pragma once

#include "platform/Registry.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace qor::testing {

// An in-memory registry. Keys can be made to refuse opening, reading or writing, as a key whose
// access list shuts the caller out would.
class FakeRegistry final : public platform::Registry {
public:
    using KeyId = std::pair<platform::RegRoot, std::string>;
    using Values = std::map<std::string, platform::RegValue>;

    platform::OpenKeyResult OpenKey(platform::RegRoot root, std::string_view path) override;
    platform::OpenKeyResult CreateKey(platform::RegRoot root, std::string_view path) override;

    void DenyOpen(platform::RegRoot root, std::string_view path) { m_denyOpen.insert(Id(root, path)); }
    void DenyRead(platform::RegRoot root, std::string_view path) { m_denyRead.insert(Id(root, path)); }
    void DenyWrite(platform::RegRoot root, std::string_view path) { m_denyWrite.insert(Id(root, path)); }

    bool HasKey(platform::RegRoot root, std::string_view path) const { return m_keys.count(Id(root, path)) > 0; }
    // The values of a key (empty when it does not exist).
    const Values& ValuesOf(platform::RegRoot root, std::string_view path) const;
    int writes() const { return m_writes; }

private:
    friend class FakeRegistryKey;
    static KeyId Id(platform::RegRoot root, std::string_view path);

    std::map<KeyId, Values> m_keys;
    std::set<KeyId> m_denyOpen, m_denyRead, m_denyWrite;
    int m_writes = 0;
};

} // namespace qor::testing
