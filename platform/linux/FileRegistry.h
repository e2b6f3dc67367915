#pragma once

#include "platform/Registry.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace qor::platform {

// The registry as folders: a key is a folder, its values one "values.reg" file in it. Writers
// replace that file atomically under an advisory lock on the key, so concurrent writers never
// lose each other's values and a writer killed midway leaves the old file whole.
class FileRegistry final : public Registry {
public:
    struct Roots {
        std::filesystem::path currentUser;
        std::filesystem::path localMachine;
        // When set, HKEY_USERS\<SID> lives in <users>/<SID>; otherwise in that user's own folder.
        std::filesystem::path users;
    };

    explicit FileRegistry(Roots roots);

    // Roots from QORVANE_USER_REGISTRY (else $XDG_CONFIG_HOME/qorvane/registry),
    // QORVANE_MACHINE_REGISTRY (else /var/lib/qorvane/registry) and QORVANE_USERS_REGISTRY.
    static Roots RootsFromEnvironment();

    OpenKeyResult OpenKey(RegRoot root, std::string_view path) override;
    OpenKeyResult CreateKey(RegRoot root, std::string_view path) override;

    static constexpr const char* kValuesFileName = "values.reg";

private:
    struct KeyLocation {
        std::filesystem::path folder;
        // Set for another user's own hive: what is created there is given to that user.
        std::optional<std::pair<unsigned, unsigned>> owner;
    };

    // Where a key lives, or nothing when the path cannot name one (an empty or "." component,
    // a "/" inside a name, a malformed user identifier).
    std::optional<KeyLocation> Locate(RegRoot root, std::string_view path) const;
    OpenKeyResult Open(RegRoot root, std::string_view path, bool create);

    Roots m_roots;
};

} // namespace qor::platform
