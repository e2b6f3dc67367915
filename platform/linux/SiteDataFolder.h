#pragma once

#include <filesystem>
#include <string>

namespace qor::platform {

// Where the page engine keeps what sites store for one user: cookies, local storage, IndexedDB
// and the cache. Pages signed in once stay signed in on later runs; only that user may read it.
class SiteDataFolder {
public:
    explicit SiteDataFolder(std::filesystem::path path);
    // "qorvane/sites" in $XDG_DATA_HOME (~/.local/share without it).
    static SiteDataFolder ForCurrentUser();

    const std::filesystem::path& Path() const { return m_path; }
    // Creates the folder and the "qorvane" folder above it with mode 0700, and takes group and
    // other access away from those that exist. False with the reason when that fails.
    bool Prepare(std::string& error) const;
    // Removes everything stored. A folder that is not there has nothing to forget.
    bool Forget(std::string& error) const;

private:
    std::filesystem::path m_path;
};

} // namespace qor::platform
