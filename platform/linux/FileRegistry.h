#pragma once

#include "platform/Registry.h"
#include "platform/linux/UniqueFd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor::platform {

// The registry as folders: a key is a folder, its values one "values.reg" file in it. Writers
// replace that file atomically and durably under an advisory lock on the key, so concurrent
// writers never lose each other's values and neither a writer killed midway nor a power cut
// leaves anything but the old file or the new one. Below a hive's own folder nothing follows a
// symbolic link: the folders of a user's hive or of a key opened to every user are in other
// hands, and a link planted there must never make root open, create or give away anything else.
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

    struct KeyFolder {
        UniqueFd fd;
        RegError error = RegError::FileNotFound;
    };

    // The key's folder, opened (and with `create` made) one component at a time without
    // following a link; a link or anything else that is not a folder on the way is access denied.
    KeyFolder OpenKeyFolder(RegRoot root, std::string_view path, bool create) const;

    static constexpr const char* kValuesFileName = "values.reg";
    static constexpr const char* kLockFileName = ".lock";

private:
    struct KeyLocation {
        // A folder chosen by whoever runs the program (or the user database): followed as named.
        std::filesystem::path base;
        bool baseIsHome = false;
        // The folders below it, each opened without following a link.
        std::vector<std::string> components;
        // Set for another user's own hive: what is created there is given to that user.
        std::optional<std::pair<unsigned, unsigned>> owner;
        // A user's own hive (HKEY_CURRENT_USER, HKEY_USERS\<SID>): readable by that user alone.
        bool personal = false;
    };

    // Where a key lives, or nothing when the path cannot name one (an empty or "." component,
    // a "/" inside a name, a malformed user identifier).
    std::optional<KeyLocation> Locate(RegRoot root, std::string_view path) const;
    static KeyFolder OpenLocation(const KeyLocation& location, bool create);
    OpenKeyResult Open(RegRoot root, std::string_view path, bool create);

    Roots m_roots;
};

} // namespace qor::platform
