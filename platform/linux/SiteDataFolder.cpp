#include "platform/linux/SiteDataFolder.h"

#include "platform/SiteData.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace fs = std::filesystem;

namespace {

// A folder of this user's, mode 0700. An existing one keeps its owner's rights and loses the rest;
// a link in its place is refused, so the data never lands where someone else pointed it.
bool MakePrivateFolder(const fs::path& path, std::string& error)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        error = path.string() + ": not a folder of this user";
        return false;
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.c_str(), status.st_mode & 0700) != 0) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

SiteDataFolder::SiteDataFolder(fs::path path)
    : m_path(std::move(path))
{
}

SiteDataFolder SiteDataFolder::ForCurrentUser()
{
    return SiteDataFolder(fs::path(g_get_user_data_dir()) / "qorvane" / "sites");
}

bool SiteDataFolder::Prepare(std::string& error) const
{
    std::error_code code;
    fs::create_directories(m_path.parent_path().parent_path(), code);
    if (code) {
        error = m_path.parent_path().parent_path().string() + ": " + code.message();
        return false;
    }
    return MakePrivateFolder(m_path.parent_path(), error) && MakePrivateFolder(m_path, error);
}

bool SiteDataFolder::Forget(std::string& error) const
{
    // remove_all removes links themselves, never what they point to.
    std::error_code code;
    fs::remove_all(m_path, code);
    if (code) {
        error = m_path.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool ForgetSiteData(std::string& error)
{
    return SiteDataFolder::ForCurrentUser().Forget(error);
}

} // namespace qor::platform
