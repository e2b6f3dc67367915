/*
 * Keeps registry keys as folders on disk, one folder per key level, each holding a values file in
 * RegFileFormat text and a lock file. FileRegistry maps a root and a backslash path to a base
 * folder plus checked folder names (Locate). It opens them one level at a time without following
 * links (OpenLocation) and hands the open folder to a FileRegistryKey. A key reads its values file
 * on every query. A change takes an exclusive flock on the lock file and writes the whole file to
 * a temporary, which is renamed over the old one. Run as root, it gives what it creates in a
 * user's hive to that user.
 */
#include "platform/linux/FileRegistry.h"

#include "platform/linux/RegFileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace fs = std::filesystem;

namespace {

// EFBIG from ReadWholeFile, ENOENT and every other number not listed become FileNotFound; ENXIO
// comes from OpenPlainFile when the name is not a plain file.
RegError ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    // A link, or something other than a folder or a plain file, where the registry expects one.
    case ELOOP:
    case ENOTDIR:
    case EISDIR:
    case ENXIO:
        return RegError::AccessDenied;
    default:
        return RegError::FileNotFound;
    }
}

// Appends to out and retries reads cut short by a signal. A file that would grow past
// RegFileFormat::kMaxFileBytes fails, with errno set to EFBIG.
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
        if (out.size() + size_t(got) > RegFileFormat::kMaxFileBytes) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, size_t(got));
    }
}

// write may take fewer bytes than asked, so the rest is sent again until none is left; EINTR
// retries.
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

// Accepts only S-1-22-1- followed by one to ten decimal digits. Example: S-1-22-1-1000 passes;
// S-1-22-1- alone, S-1-22-1-10a and an eleven-digit number fail.
bool IsUserSid(std::string_view sid)
{
    constexpr std::string_view kPrefix = "S-1-22-1-";
    if (!sid.starts_with(kPrefix) || sid.size() == kPrefix.size() || sid.size() > kPrefix.size() + 10)
        return false;
    return std::all_of(sid.begin() + kPrefix.size(), sid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The home folder and primary group of a password entry.
struct Account {
    fs::path home;
    gid_t group = 0;
};

std::optional<Account> AccountOfUid(uid_t uid)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The reentrant lookup uses a fixed 4096-byte buffer; an unknown uid, a failed lookup or an
    // entry without a home folder gives none.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return Account { found->pw_dir, found->pw_gid };
}

// An empty path when the uid has no usable entry.
fs::path HomeOfUid(uid_t uid)
{
    std::optional<Account> account = AccountOfUid(uid);
    return account ? account->home : fs::path();
}

using Owner = std::optional<std::pair<unsigned, unsigned>>;

// Gives what this call has just created to the hive's user. The descriptor is the new object
// itself, and it must still be root's: nothing that someone else put in its place changes hands.
void GiveToOwner(int fd, const Owner& owner)
{
    struct stat info;
    // Does nothing without an owner, when the process is not running as root, or when the object
    // is no longer root's; the chown result is ignored.
    if (!owner || ::geteuid() != 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())
        return;
    (void)::fchown(fd, uid_t(owner->first), gid_t(owner->second));
}

// Opens a plain file of a key: never through a link, never a device or a pipe.
UniqueFd OpenPlainFile(int dir, const char* name, int flags)
{
    // O_NONBLOCK keeps an open of a named pipe from waiting for a writer before fstat can reject
    // it. ENXIO marks such a refusal, so ErrorFromErrno reports AccessDenied.
    UniqueFd fd(::openat(dir, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!fd)
        return fd;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = ENXIO;
        return UniqueFd();
    }
    return fd;
}

// The key's lock file, made when missing. Only a lock file this call made is given away.
UniqueFd OpenLockFile(int dir, const Owner& owner)
{
    // The second round covers a lock file removed between the failed exclusive create and the
    // open: ENOENT there tries the create once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UniqueFd created(::openat(dir, FileRegistry::kLockFileName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (created) {
            GiveToOwner(created.get(), owner);
            return created;
        }
        if (errno != EEXIST)
            return UniqueFd();
        // flock needs only a readable descriptor, so a lock file made by another user still serves.
        UniqueFd existing = OpenPlainFile(dir, FileRegistry::kLockFileName, O_RDONLY);
        if (existing || errno != ENOENT)
            return existing;
    }
    return UniqueFd();
}

// Name prefix of temporaries; RemoveAbandonedTemporaries deletes every entry that starts with it.
constexpr std::string_view kTemporaryPrefix = ".values.reg.";

// A new temporary file in the key's folder, created exclusively under a fresh name.
UniqueFd CreateTemporary(int dir, std::string& name)
{
    // Eight characters drawn from 62 letters and digits follow the prefix, as in
    // .values.reg.a9Qx03Zk. Only a name clash (EEXIST) tries again, up to 100 times; any other
    // failure returns at once with errno set.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = kTemporaryPrefix;
        for (int i = 0; i < 8; ++i)
            name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        UniqueFd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd || errno != EEXIST)
            return fd;
    }
    return UniqueFd();
}

// One open key. Every operation reads the values file anew through the key's folder, so changes
// made by other processes are seen.
class FileRegistryKey final : public RegistryKey {
public:
    FileRegistryKey(UniqueFd folder, std::string header, Owner owner, bool personal)
        : m_folder(std::move(folder))
        , m_header(std::move(header))
        , m_owner(owner)
        , m_personal(personal)
    {
    }

    // When the value is larger than bufferSize, out gets its type and a zero-filled buffer of the
    // needed size, with MoreData, so the caller learns the size. Example: 12 bytes of data and a
    // bufferSize of 8 give 12 zero bytes; a bufferSize of 12 returns the data.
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

    // A Dword must carry exactly four bytes; other types are not checked here. The change always
    // reports true, so the file is rewritten even when the value is unchanged.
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

    // The change reports whether it removed anything; a missing name writes nothing and ends as
    // FileNotFound.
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

    // Every change is checked before any is applied, so one bad Dword leaves the key untouched. A
    // name repeated within changes ends with its last value, because the earlier one is already in
    // values when the later one is looked up. An empty list writes nothing.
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

    // A failed read gives an empty list, the same as a key with no values.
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
    // Names match through RegFileFormat::NamesEqual, not by byte equality.
    static std::vector<NamedRegValue>::iterator Find(std::vector<NamedRegValue>& values, std::string_view name)
    {
        return std::find_if(values.begin(), values.end(),
            [&](const NamedRegValue& v) { return RegFileFormat::NamesEqual(v.name, name); });
    }

    // A missing values file is an empty key: Success, with values left as they were.
    RegError ReadValues(std::vector<NamedRegValue>& values) const
    {
        UniqueFd fd = OpenPlainFile(m_folder.get(), FileRegistry::kValuesFileName, O_RDONLY);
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
        // The lock lives in its own file because the values file is replaced by rename, and a lock
        // on it would stay on the old file. Closing lock at return releases the flock.
        UniqueFd lock = OpenLockFile(m_folder.get(), m_owner);
        if (!lock)
            return ErrorFromErrno(errno);
        // flock waits for other writers; only an interruption by a signal retries.
        while (::flock(lock.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return ErrorFromErrno(errno);
        }

        std::vector<NamedRegValue> values;
        if (RegError error = ReadValues(values); error != RegError::Success)
            return error;
        // A change that reports false leaves the file as it is.
        if (!change(values))
            return RegError::Success;

        // This runs under the lock, where no live writer can own a temporary.
        RemoveAbandonedTemporaries();
        std::string temporary;
        UniqueFd out = CreateTemporary(m_folder.get(), temporary);
        if (!out)
            return ErrorFromErrno(errno);

        // A user's own hive is that user's alone, as on Windows (it holds secrets). Elsewhere the
        // file keeps its permissions: a key opened to every user must stay open after a write.
        struct stat current;
        // The current file's mode is read without following a link; a missing or non-plain file
        // counts as absent. The mode is 0600 for a personal hive, otherwise the existing file's
        // permission bits, otherwise 0644 for a first write.
        bool exists = ::fstatat(m_folder.get(), FileRegistry::kValuesFileName, &current, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(current.st_mode);
        ::fchmod(out.get(), m_personal ? 0600 : exists ? (current.st_mode & 0777) : 0644);
        // The temporary changes hands before the rename, so the file that appears under the values
        // name already has its final owner.
        GiveToOwner(out.get(), m_owner);

        // The data reaches the disk before the name does, and the name before the call returns:
        // after a power cut the key holds the old values or the new ones, as after a crash.
        std::string text = RegFileFormat::Serialize(m_header, values);
        if (!WriteWholeFile(out.get(), text) || ::fsync(out.get()) != 0
            || ::renameat(m_folder.get(), temporary.c_str(), m_folder.get(), FileRegistry::kValuesFileName) != 0) {
            // errno is saved before unlinkat can change it.
            int error = errno;
            ::unlinkat(m_folder.get(), temporary.c_str(), 0);
            return ErrorFromErrno(error);
        }
        ::fsync(m_folder.get());
        return RegError::Success;
    }

    // Only a lock holder creates temporaries, so under the lock any that exist belong to a writer
    // that died before its rename.
    void RemoveAbandonedTemporaries() const
    {
        // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate
        // is listed and m_folder stays open.
        int copy = ::fcntl(m_folder.get(), F_DUPFD_CLOEXEC, 0);
        DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!listing) {
            if (copy >= 0)
                ::close(copy);
            return;
        }
        ::rewinddir(listing);
        // The duplicate shares its read position with m_folder, so the listing is rewound above
        // and every entry is seen.
        while (struct dirent* entry = ::readdir(listing)) {
            if (std::string_view(entry->d_name).starts_with(kTemporaryPrefix))
                ::unlinkat(m_folder.get(), entry->d_name, 0);
        }
        ::closedir(listing);
    }

    // Kept open for the key's life. Every file operation is relative to it, so a later rename of
    // the path or a link put there does not redirect the key.
    UniqueFd m_folder;
    // The header of the values file: the root's name and the key path, as Open builds it.
    std::string m_header;
    // The user given what this key creates when running as root; none outside a Users hive or for
    // an unknown uid.
    Owner m_owner;
    // Set for CurrentUser and Users keys; their values files are then written with mode 0600.
    bool m_personal;
};

// The root's name for the values file header; empty for a value outside the enumeration.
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

// Splits on backslashes and keeps empty parts, so the result is never empty. Example: A\B gives A
// and B; A\\B gives A, an empty part and B; an empty path gives one empty part. Locate rejects the
// empty parts.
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

// Each root comes from its variable when that is set and not empty. Otherwise the user root is
// $XDG_CONFIG_HOME/qorvane/registry, else .config/qorvane/registry under HOME, else under the
// password entry's home; with HOME=/home/u and neither variable set, it is
// /home/u/.config/qorvane/registry. The Users root stays empty unless set, which makes Locate use
// each user's own home.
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

// Maps a root and a path to a base folder and the folder names below it. Returns none when any
// part is empty, ".", "..", or holds a slash or NUL, so an empty path locates nothing.
std::optional<FileRegistry::KeyLocation> FileRegistry::Locate(RegRoot root, std::string_view path) const
{
    std::vector<std::string_view> parts = SplitKeyPath(path);
    KeyLocation location;
    size_t first = 0;
    switch (root) {
    case RegRoot::CurrentUser:
        location.base = m_roots.currentUser;
        location.personal = true;
        break;
    case RegRoot::LocalMachine:
        location.base = m_roots.localMachine;
        break;
    case RegRoot::Users: {
        // The identifier becomes part of a path: only the exact form of a local user's SID passes.
        std::string_view sid = parts.front();
        if (!IsUserSid(sid))
            return std::nullopt;
        // substr(9) skips the prefix S-1-22-1-, leaving the digits that IsUserSid checked.
        uid_t uid = uid_t(std::strtoul(std::string(sid.substr(9)).c_str(), nullptr, 10));
        std::optional<Account> account = AccountOfUid(uid);
        // The hive is the user's wherever it lives: what root creates in it is given to the user.
        if (account)
            location.owner = std::make_pair(unsigned(uid), unsigned(account->group));
        location.personal = true;
        // With a Users root configured, the hive is <users>/<sid>; otherwise it is
        // .config/qorvane/registry in the account's home, which must then be known.
        if (!m_roots.users.empty()) {
            location.base = m_roots.users / std::string(sid);
        } else {
            if (!account || account->home.empty())
                return std::nullopt;
            // Everything below the home folder is the user's to arrange.
            location.base = account->home;
            location.baseIsHome = true;
            location.components = { ".config", "qorvane", "registry" };
        }
        // The SID part is used up here, so the key names start after it.
        first = 1;
        break;
    }
    }
    if (location.base.empty())
        return std::nullopt;
    for (size_t i = first; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos
            || part.find('\0') != std::string_view::npos)
            return std::nullopt;
        location.components.emplace_back(part);
    }
    return location;
}

// Locate, then OpenLocation; a path that locates nothing yields an empty KeyFolder.
FileRegistry::KeyFolder FileRegistry::OpenKeyFolder(RegRoot root, std::string_view path, bool create) const
{
    std::optional<KeyLocation> location = Locate(root, path);
    return location ? OpenLocation(*location, create) : KeyFolder {};
}

FileRegistry::KeyFolder FileRegistry::OpenLocation(const KeyLocation& location, bool create)
{
    // A user's home is never made here; the other bases are the caller's own choice.
    bool madeBase = false;
    // create_directories makes the base along with its parents. madeBase is true only when this
    // call created it, and only then is a personal base narrowed to 0700 and handed over. A
    // failure here is left for the open below to report.
    if (create && !location.baseIsHome) {
        std::error_code error;
        madeBase = fs::create_directories(location.base, error);
    }
    // The base is opened following links, while each name below it is opened with O_NOFOLLOW; a
    // link there fails with ELOOP or ENOTDIR, both AccessDenied.
    UniqueFd folder(::open(location.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return { UniqueFd(), ErrorFromErrno(errno) };
    if (madeBase && location.personal) {
        ::fchmod(folder.get(), 0700);
        GiveToOwner(folder.get(), location.owner);
    }
    for (const std::string& name : location.components) {
        // The umask further cuts mkdirat's mode, and an existing folder (EEXIST) is just opened.
        // Without create, a missing folder fails the open with ENOENT, which becomes FileNotFound.
        bool made = create && ::mkdirat(folder.get(), name.c_str(), location.personal ? 0700 : 0777) == 0;
        if (create && !made && errno != EEXIST)
            return { UniqueFd(), ErrorFromErrno(errno) };
        UniqueFd next(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next)
            return { UniqueFd(), ErrorFromErrno(errno) };
        // Only a folder this call made changes hands.
        if (made)
            GiveToOwner(next.get(), location.owner);
        folder = std::move(next);
    }
    return { std::move(folder), RegError::Success };
}

OpenKeyResult FileRegistry::OpenKey(RegRoot root, std::string_view path)
{
    return Open(root, path, false);
}

OpenKeyResult FileRegistry::CreateKey(RegRoot root, std::string_view path)
{
    return Open(root, path, true);
}

// Returns FileNotFound for a path Locate refuses; otherwise the error of the first folder that
// cannot be made or opened.
OpenKeyResult FileRegistry::Open(RegRoot root, std::string_view path, bool create)
{
    std::optional<KeyLocation> location = Locate(root, path);
    if (!location)
        return { RegError::FileNotFound, nullptr };
    // Opening the folder for reading is the access check of the key.
    KeyFolder folder = OpenLocation(*location, create);
    if (!folder.fd)
        return { folder.error, nullptr };
    std::string header = std::string(RootName(root)) + "\\" + std::string(path);
    return { RegError::Success,
        std::make_unique<FileRegistryKey>(std::move(folder.fd), std::move(header), location->owner, location->personal) };
}

} // namespace qor::platform
