#include "platform/linux/FileRegistry.h"

#include "platform/linux/RegFileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockFileName = ".lock";

RegError ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RegError::AccessDenied;
    default:
        return RegError::FileNotFound;
    }
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool ReadWholeFile(int fd, std::string& out)
{
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        out.append(buffer, size_t(got));
    }
}

bool WriteWholeFile(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(size_t(written));
    }
    return true;
}

bool IsUserSid(std::string_view sid)
{
    constexpr std::string_view kPrefix = "S-1-22-1-";
    if (!sid.starts_with(kPrefix) || sid.size() == kPrefix.size() || sid.size() > kPrefix.size() + 10)
        return false;
    return std::all_of(sid.begin() + kPrefix.size(), sid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Account {
    fs::path home;
    gid_t group = 0;
};

std::optional<Account> AccountOfUid(uid_t uid)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return Account { found->pw_dir, found->pw_gid };
}

fs::path HomeOfUid(uid_t uid)
{
    std::optional<Account> account = AccountOfUid(uid);
    return account ? account->home : fs::path();
}

// Creates the missing folders of `folder`, giving each new one to `owner` when set.
std::error_code CreateFolders(const fs::path& folder, std::optional<std::pair<unsigned, unsigned>> owner)
{
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, error) && error)
            return error;
        if (owner && ::geteuid() == 0)
            (void)::chown(it->c_str(), uid_t(owner->first), gid_t(owner->second));
    }
    return {};
}

class FileRegistryKey final : public RegistryKey {
public:
    FileRegistryKey(fs::path folder, std::string header, std::optional<std::pair<unsigned, unsigned>> owner)
        : m_folder(std::move(folder))
        , m_header(std::move(header))
        , m_owner(owner)
    {
    }

    RegError QueryValue(std::string_view name, size_t bufferSize, RegValue& out) const override
    {
        std::vector<NamedRegValue> values;
        if (RegError error = ReadValues(values); error != RegError::Success)
            return error;
        auto found = Find(values, name);
        if (found == values.end())
            return RegError::FileNotFound;
        if (found->value.data.size() > bufferSize) {
            out.type = found->value.type;
            out.data.assign(found->value.data.size(), 0);
            return RegError::MoreData;
        }
        out = std::move(found->value);
        return RegError::Success;
    }

    RegError SetValue(std::string_view name, const RegValue& value) override
    {
        if (value.type == RegType::Dword && value.data.size() != 4)
            return RegError::InvalidData;
        return Update([&](std::vector<NamedRegValue>& values) {
            auto found = Find(values, name);
            if (found != values.end())
                found->value = value;
            else
                values.push_back({ std::string(name), value });
            return true;
        });
    }

    RegError DeleteValue(std::string_view name) override
    {
        bool existed = false;
        RegError error = Update([&](std::vector<NamedRegValue>& values) {
            auto found = Find(values, name);
            existed = found != values.end();
            if (existed)
                values.erase(found);
            return existed;
        });
        if (error == RegError::Success && !existed)
            return RegError::FileNotFound;
        return error;
    }

    RegError ReadAllValues(std::vector<NamedRegValue>& out) const override
    {
        out.clear();
        return ReadValues(out);
    }

    RegError SetValues(const std::vector<NamedRegValue>& changes) override
    {
        for (const NamedRegValue& v : changes) {
            if (v.value.type == RegType::Dword && v.value.data.size() != 4)
                return RegError::InvalidData;
        }
        return Update([&](std::vector<NamedRegValue>& values) {
            for (const NamedRegValue& v : changes) {
                auto found = Find(values, v.name);
                if (found != values.end())
                    found->value = v.value;
                else
                    values.push_back(v);
            }
            return !changes.empty();
        });
    }

    std::vector<std::string> ValueNames() const override
    {
        std::vector<NamedRegValue> values;
        std::vector<std::string> names;
        if (ReadValues(values) == RegError::Success) {
            for (NamedRegValue& v : values)
                names.push_back(std::move(v.name));
        }
        return names;
    }

private:
    static std::vector<NamedRegValue>::iterator Find(std::vector<NamedRegValue>& values, std::string_view name)
    {
        return std::find_if(values.begin(), values.end(),
            [&](const NamedRegValue& v) { return RegFileFormat::NamesEqual(v.name, name); });
    }

    RegError ReadValues(std::vector<NamedRegValue>& values) const
    {
        Fd fd(::open((m_folder / FileRegistry::kValuesFileName).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) {
            // A key that exists but has never held a value has no file yet.
            return errno == ENOENT ? RegError::Success : ErrorFromErrno(errno);
        }
        std::string text;
        if (!ReadWholeFile(fd.get(), text))
            return ErrorFromErrno(errno);
        values = RegFileFormat::Parse(text);
        return RegError::Success;
    }

    // Reads, changes and atomically replaces the values file while holding the key's lock.
    template<typename Change>
    RegError Update(Change change)
    {
        // flock needs only a readable descriptor, so a lock file made by another user still serves.
        Fd lock(::open((m_folder / kLockFileName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
        if (!lock)
            return ErrorFromErrno(errno);
        if (m_owner && ::geteuid() == 0)
            (void)::fchown(lock.get(), uid_t(m_owner->first), gid_t(m_owner->second));
        while (::flock(lock.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return ErrorFromErrno(errno);
        }

        std::vector<NamedRegValue> values;
        if (RegError error = ReadValues(values); error != RegError::Success)
            return error;
        if (!change(values))
            return RegError::Success;

        RemoveAbandonedTemporaries();
        fs::path target = m_folder / FileRegistry::kValuesFileName;
        std::string temporary = (m_folder / ".values.reg.XXXXXX").string();
        Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!out)
            return ErrorFromErrno(errno);

        // Keep the file's permissions: a key opened to every user must stay open after a write.
        struct stat current;
        mode_t mode = (::stat(target.c_str(), &current) == 0) ? (current.st_mode & 07777) : 0644;
        ::fchmod(out.get(), mode);
        if (m_owner && ::geteuid() == 0)
            (void)::fchown(out.get(), uid_t(m_owner->first), gid_t(m_owner->second));

        std::string text = RegFileFormat::Serialize(m_header, values);
        if (!WriteWholeFile(out.get(), text) || ::rename(temporary.c_str(), target.c_str()) != 0) {
            int error = errno;
            ::unlink(temporary.c_str());
            return ErrorFromErrno(error);
        }
        return RegError::Success;
    }

    // Only a lock holder creates temporaries, so under the lock any that exist belong to a writer
    // that died before its rename.
    void RemoveAbandonedTemporaries() const
    {
        std::error_code error;
        for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().string().starts_with(".values.reg."))
                fs::remove(it->path(), error);
        }
    }

    fs::path m_folder;
    std::string m_header;
    std::optional<std::pair<unsigned, unsigned>> m_owner;
};

const char* RootName(RegRoot root)
{
    switch (root) {
    case RegRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users:
        return "HKEY_USERS";
    }
    return "";
}

std::vector<std::string_view> SplitKeyPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

FileRegistry::FileRegistry(Roots roots)
    : m_roots(std::move(roots))
{
}

FileRegistry::Roots FileRegistry::RootsFromEnvironment()
{
    auto env = [](const char* name) -> fs::path {
        const char* value = std::getenv(name);
        return (value && *value) ? fs::path(value) : fs::path();
    };

    Roots roots;
    roots.currentUser = env("QORVANE_USER_REGISTRY");
    if (roots.currentUser.empty()) {
        fs::path config = env("XDG_CONFIG_HOME");
        if (config.empty()) {
            fs::path home = env("HOME");
            if (home.empty())
                home = HomeOfUid(::getuid());
            config = home / ".config";
        }
        roots.currentUser = config / "qorvane" / "registry";
    }
    roots.localMachine = env("QORVANE_MACHINE_REGISTRY");
    if (roots.localMachine.empty())
        roots.localMachine = "/var/lib/qorvane/registry";
    roots.users = env("QORVANE_USERS_REGISTRY");
    return roots;
}

std::optional<FileRegistry::KeyLocation> FileRegistry::Locate(RegRoot root, std::string_view path) const
{
    std::vector<std::string_view> parts = SplitKeyPath(path);
    fs::path folder;
    std::optional<std::pair<unsigned, unsigned>> owner;
    size_t first = 0;
    switch (root) {
    case RegRoot::CurrentUser:
        folder = m_roots.currentUser;
        break;
    case RegRoot::LocalMachine:
        folder = m_roots.localMachine;
        break;
    case RegRoot::Users: {
        // The identifier becomes part of a path: only the exact form of a local user's SID passes.
        std::string_view sid = parts.front();
        if (!IsUserSid(sid))
            return std::nullopt;
        if (!m_roots.users.empty()) {
            folder = m_roots.users / std::string(sid);
        } else {
            uid_t uid = uid_t(std::strtoul(std::string(sid.substr(9)).c_str(), nullptr, 10));
            std::optional<Account> account = AccountOfUid(uid);
            if (!account || account->home.empty())
                return std::nullopt;
            folder = account->home / ".config" / "qorvane" / "registry";
            owner = std::make_pair(unsigned(uid), unsigned(account->group));
        }
        first = 1;
        break;
    }
    }
    if (folder.empty())
        return std::nullopt;
    for (size_t i = first; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos
            || part.find('\0') != std::string_view::npos)
            return std::nullopt;
        folder /= std::string(part);
    }
    return KeyLocation { folder, owner };
}

OpenKeyResult FileRegistry::OpenKey(RegRoot root, std::string_view path)
{
    return Open(root, path, false);
}

OpenKeyResult FileRegistry::CreateKey(RegRoot root, std::string_view path)
{
    return Open(root, path, true);
}

OpenKeyResult FileRegistry::Open(RegRoot root, std::string_view path, bool create)
{
    std::optional<KeyLocation> location = Locate(root, path);
    if (!location)
        return { RegError::FileNotFound, nullptr };

    if (create) {
        if (std::error_code error = CreateFolders(location->folder, location->owner))
            return { ErrorFromErrno(error.value()), nullptr };
    }

    // Opening the folder for reading is the access check of the key.
    Fd dir(::open(location->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return { ErrorFromErrno(errno), nullptr };

    std::string header = std::string(RootName(root)) + "\\" + std::string(path);
    return { RegError::Success, std::make_unique<FileRegistryKey>(location->folder, std::move(header), location->owner) };
}

} // namespace qor::platform
