/*
 * Implements an in-memory registry. Keys are identified by root and lowercased path, and values by
 * lowercased name, so lookups ignore ASCII case. Per-key deny sets make opens, reads or writes
 * fail with AccessDenied. Each FakeRegistryKey holds a reference to its owning registry and its
 * key id and reads or writes the owner's map on every call. The registry must therefore outlive
 * every key it hands out, and a change made through one key is seen through all others on the same
 * key.
 */
#include "tests/fakes/FakeRegistry.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace qor::testing {

using platform::RegError;

class FakeRegistryKey final : public platform::RegistryKey {
public:
    FakeRegistryKey(FakeRegistry& owner, FakeRegistry::KeyId id)
        : m_owner(owner)
        , m_id(std::move(id))
    {
    }

    RegError QueryValue(std::string_view name, size_t bufferSize, platform::RegValue& out) const override
    {
        if (m_owner.m_denyRead.count(m_id))
            return RegError::AccessDenied;
        const FakeRegistry::Values& values = m_owner.m_keys[m_id];
        auto found = values.find(platform::AsciiLower(name));
        if (found == values.end())
            return RegError::FileNotFound;
        // A buffer that is too small gets MoreData, with the type and zero-filled data of the
        // needed size, so the caller learns how much room to give; for example, an 8-byte value
        // asked with bufferSize 4.
        if (found->second.data.size() > bufferSize) {
            out.type = found->second.type;
            out.data.assign(found->second.data.size(), 0);
            return RegError::MoreData;
        }
        out = found->second;
        return RegError::Success;
    }

    RegError SetValue(std::string_view name, const platform::RegValue& value) override
    {
        if (m_owner.m_denyWrite.count(m_id))
            return RegError::AccessDenied;
        // Only successful sets are counted; deletes and refused writes are not.
        ++m_owner.m_writes;
        m_owner.m_keys[m_id][platform::AsciiLower(name)] = value;
        return RegError::Success;
    }

    RegError DeleteValue(std::string_view name) override
    {
        if (m_owner.m_denyWrite.count(m_id))
            return RegError::AccessDenied;
        // erase returns the number of values removed, so a missing name gives FileNotFound.
        return m_owner.m_keys[m_id].erase(platform::AsciiLower(name)) ? RegError::Success : RegError::FileNotFound;
    }

    std::vector<std::string> ValueNames() const override
    {
        std::vector<std::string> names;
        // Names come back as stored, which means lowercased.
        for (const auto& [name, value] : m_owner.m_keys[m_id])
            names.push_back(name);
        return names;
    }


private:
    FakeRegistry& m_owner;
    FakeRegistry::KeyId m_id;
};

FakeRegistry::KeyId FakeRegistry::Id(platform::RegRoot root, std::string_view path)
{
    return { root, platform::AsciiLower(path) };
}

const FakeRegistry::Values& FakeRegistry::ValuesOf(platform::RegRoot root, std::string_view path) const
{
    // A static empty set lets a missing key return a reference that stays valid.
    static const Values kNone;
    auto found = m_keys.find(Id(root, path));
    return found == m_keys.end() ? kNone : found->second;
}

platform::OpenKeyResult FakeRegistry::OpenKey(platform::RegRoot root, std::string_view path)
{
    KeyId id = Id(root, path);
    if (m_denyOpen.count(id))
        return { RegError::AccessDenied, nullptr };
    // OpenKey never creates a key; a missing one gives FileNotFound.
    if (!m_keys.count(id))
        return { RegError::FileNotFound, nullptr };
    return { RegError::Success, std::make_unique<FakeRegistryKey>(*this, id) };
}

platform::OpenKeyResult FakeRegistry::CreateKey(platform::RegRoot root, std::string_view path)
{
    KeyId id = Id(root, path);
    if (m_denyOpen.count(id))
        return { RegError::AccessDenied, nullptr };
    if (!m_keys.count(id)) {
        // Creating a missing key counts as a write, but an existing key still opens when writes to
        // it are denied.
        if (m_denyWrite.count(id))
            return { RegError::AccessDenied, nullptr };
        // operator[] inserts an empty value set, which is all that creating a key needs.
        m_keys[id];
    }
    return { RegError::Success, std::make_unique<FakeRegistryKey>(*this, id) };
}

} // namespace qor::testing
