/*
 * Maps Windows-style access lists onto the POSIX ACLs of a registry key's folder, and answers
 * questions about users and elevation. A user appears as the user prefix plus a uid, a group as
 * the group prefix plus a gid, and all others as kEveryone. GetKeySecurity reads the folder's
 * access list and then its default list, marking the default entries inheritable. SetKeySecurity
 * splits entries by their inherit-only flag, builds both lists through BuildAcl, and applies the
 * key's own entries to its values and lock files too. StartElevated runs this executable again
 * through pkexec and waits for it.
 */
#include "platform/Security.h"

#include "platform/AsciiCase.h"
#include "platform/linux/FileRegistry.h"
#include "platform/linux/UniqueFd.h"
#include "platform/Processes.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace {

constexpr std::string_view kEveryone = "S-1-1-0";
constexpr std::string_view kUserPrefix = "S-1-22-1-";
constexpr std::string_view kGroupPrefix = "S-1-22-2-";
// Default entries that are read back carry all three flags. On write only kInheritOnly decides, so
// an entry with just the object or container bit goes to the access list.
constexpr uint8_t kInheritableFlags = 0x01 | 0x02 | AccessEntry::kInheritOnly; // object, container, inherit-only

// An acl_t that frees itself.
class Acl {
public:
    explicit Acl(acl_t acl = nullptr) : m_acl(acl) { }
    ~Acl()
    {
        if (m_acl)
            acl_free(m_acl);
    }
    Acl(const Acl&) = delete;
    Acl& operator=(const Acl&) = delete;
    acl_t get() const { return m_acl; }
    // Lets libacl calls that may replace the list, such as acl_create_entry and acl_calc_mask,
    // update the pointer, and lets BuildAcl swap ownership.
    acl_t* address() { return &m_acl; }
    explicit operator bool() const { return m_acl != nullptr; }

private:
    acl_t m_acl;
};

RegError ErrorOf(int error)
{
    // Any other errno, such as ENOENT or ENOTSUP, is reported as FileNotFound.
    return (error == EACCES || error == EPERM || error == EROFS) ? RegError::AccessDenied : RegError::FileNotFound;
}

std::optional<unsigned long> NumberAfter(std::string_view text, std::string_view prefix)
{
    // Takes one to ten digits after the prefix, with no leading zero, up to 0xFFFFFFFF. For
    // example, "S-1-22-1-1000" gives 1000, while "S-1-22-1-", "S-1-22-1-01" and
    // "S-1-22-1-4294967296" give nothing.
    if (!text.starts_with(prefix) || text.size() == prefix.size() || text.size() > prefix.size() + 10)
        return std::nullopt;
    std::string_view digits = text.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    unsigned long value = std::strtoul(std::string(digits).c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFul)
        return std::nullopt;
    return value;
}

uint32_t MaskOfPerms(bool read, bool write, bool execute)
{
    // All three bits together read back as kGenericAll alone; read plus execute gives kGenericRead
    // | kGenericExecute.
    if (read && write && execute)
        return Security::kGenericAll;
    return (read ? Security::kGenericRead : 0) | (write ? Security::kGenericWrite : 0) | (execute ? Security::kGenericExecute : 0);
}

mode_t PermsOfMask(uint32_t mask, bool folder)
{
    // Returns mode-style bits 4, 2 and 1: kGenericAll gives 7 on a folder and 6 on a file.
    bool all = mask & Security::kGenericAll;
    mode_t perms = 0;
    if (all || (mask & Security::kGenericRead))
        perms |= 4;
    if (all || (mask & Security::kGenericWrite))
        perms |= 2;
    // Execute means entering a folder; the files of a key are data, never programs.
    if (folder && (all || (mask & Security::kGenericExecute)))
        perms |= 1;
    return perms;
}

void ReadAcl(acl_t acl, uint8_t flags, const struct stat& info, std::vector<AccessEntry>& out)
{
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permset;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permset) != 0)
            continue;
        std::string sid;
        switch (tag) {
        // Owner and owning-group entries carry no id, so the stat supplies it. They read back as
        // the same identifiers a named entry for that id would have.
        case ACL_USER_OBJ: sid = std::string(kUserPrefix) + std::to_string(info.st_uid); break;
        case ACL_GROUP_OBJ: sid = std::string(kGroupPrefix) + std::to_string(info.st_gid); break;
        case ACL_OTHER: sid = kEveryone; break;
        case ACL_USER:
        case ACL_GROUP: {
            void* qualifier = acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            unsigned long id = tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
            // The qualifier is allocated by libacl and freed as soon as its id has been read.
            acl_free(qualifier);
            sid = std::string(tag == ACL_USER ? kUserPrefix : kGroupPrefix) + std::to_string(id);
            break;
        }
        default:
            continue; // the mask is recomputed on every write
        }
        uint32_t mask = MaskOfPerms(acl_get_perm(permset, ACL_READ) == 1, acl_get_perm(permset, ACL_WRITE) == 1,
            acl_get_perm(permset, ACL_EXECUTE) == 1);
        out.push_back({ sid, mask, flags });
    }
}

// Builds a POSIX list from entries; several entries for one identifier add up, as allowing
// entries do. Identifiers that name nothing here are left out.
bool BuildAcl(const std::vector<const AccessEntry*>& entries, const struct stat& info, bool folder, Acl& acl)
{
    struct Key {
        acl_tag_t tag;
        unsigned long id;
        bool operator<(const Key& o) const { return tag != o.tag ? tag < o.tag : id < o.id; }
    };
    // A valid list needs the owner, owning-group and other entries, so all three start with no
    // permission; any of them that the given entries never name stays at none.
    std::map<Key, mode_t> perms = { { { ACL_USER_OBJ, 0 }, 0 }, { { ACL_GROUP_OBJ, 0 }, 0 }, { { ACL_OTHER, 0 }, 0 } };
    for (const AccessEntry* entry : entries) {
        Key key { ACL_OTHER, 0 };
        if (entry->sid == kEveryone) {
            key = { ACL_OTHER, 0 };
        } else if (auto uid = NumberAfter(entry->sid, kUserPrefix)) {
            // An id equal to the stat's owner becomes the owner entry rather than a named one.
            // With st_uid 1000, "S-1-22-1-1000" sets ACL_USER_OBJ and "S-1-22-1-1001" sets a named
            // ACL_USER.
            key = *uid == info.st_uid ? Key { ACL_USER_OBJ, 0 } : Key { ACL_USER, *uid };
        } else if (auto gid = NumberAfter(entry->sid, kGroupPrefix)) {
            key = *gid == info.st_gid ? Key { ACL_GROUP_OBJ, 0 } : Key { ACL_GROUP, *gid };
        } else {
            continue;
        }
        // Bits add up: one entry granting read and another granting write for the same id give 6.
        perms[key] |= PermsOfMask(entry->mask, folder);
    }

    // One slot beyond the entries leaves room for the mask that acl_calc_mask adds.
    Acl built(acl_init(int(perms.size()) + 1));
    if (!built)
        return false;
    bool named = false;
    for (const auto& [key, bits] : perms) {
        acl_entry_t entry;
        acl_permset_t permset;
        if (acl_create_entry(built.address(), &entry) != 0 || acl_set_tag_type(entry, key.tag) != 0)
            return false;
        if (key.tag == ACL_USER || key.tag == ACL_GROUP) {
            named = true;
            if (key.tag == ACL_USER) {
                uid_t id = uid_t(key.id);
                if (acl_set_qualifier(entry, &id) != 0)
                    return false;
            } else {
                gid_t id = gid_t(key.id);
                if (acl_set_qualifier(entry, &id) != 0)
                    return false;
            }
        }
        if (acl_get_permset(entry, &permset) != 0 || acl_clear_perms(permset) != 0)
            return false;
        if ((bits & 4) && acl_add_perm(permset, ACL_READ) != 0)
            return false;
        if ((bits & 2) && acl_add_perm(permset, ACL_WRITE) != 0)
            return false;
        if ((bits & 1) && acl_add_perm(permset, ACL_EXECUTE) != 0)
            return false;
    }
    // A mask is needed only when there are named entries. acl_calc_mask sets it to the union of
    // the group-class permissions, so no named entry is cut back.
    if (named && acl_calc_mask(built.address()) != 0)
        return false;
    if (acl_valid(built.get()) != 0)
        return false;
    // The caller's list changes only after every step has succeeded; built then holds the old list
    // and frees it on return.
    std::swap(*acl.address(), *built.address());
    return true;
}

class PosixSecurity final : public Security {
public:
    bool IsAdmin() override { return ::geteuid() == 0; }

    std::string CurrentUserName() override
    {
        // Returns "host\name" with the host name cut at its first dot. It returns the bare name
        // when the host name is unavailable, and an empty string for a uid that has no passwd
        // entry.
        std::string name = UserName(::geteuid());
        if (name.empty())
            return {};
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0 || !*host)
            return name;
        std::string domain(host);
        domain = domain.substr(0, domain.find('.'));
        return domain + "\\" + name;
    }

    std::optional<std::string> LookupAccountSid(std::string_view account) override
    {
        // Only "everyone", in any ASCII case, maps to kEveryone. Anything else is taken as
        // [domain\]user: the part before the first backslash is ignored and the rest is looked up
        // as a local user, so "any\root" gives "S-1-22-1-0". Groups are never returned.
        if (AsciiLower(account) == "everyone")
            return std::string(kEveryone);
        std::string_view name = account.substr(account.find('\\') == std::string_view::npos ? 0 : account.find('\\') + 1);
        if (name.empty())
            return std::nullopt;
        struct passwd entry;
        struct passwd* found = nullptr;
        // An entry larger than this buffer makes getpwnam_r fail, and the account then reads as
        // unknown.
        char buffer[4096];
        if (::getpwnam_r(std::string(name).c_str(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
            return std::nullopt;
        return std::string(kUserPrefix) + std::to_string(found->pw_uid);
    }

    bool IsExistingUserSid(std::string_view sid) override
    {
        std::optional<unsigned long> uid = NumberAfter(sid, kUserPrefix);
        return uid && !UserName(uid_t(*uid)).empty();
    }

    RegError GetKeySecurity(RegRoot root, std::string_view path, AccessList& out) override
    {
        FileRegistry::KeyFolder folder = OpenFolder(root, path);
        struct stat info;
        if (!folder.fd)
            return folder.error;
        if (::fstat(folder.fd.get(), &info) != 0)
            return ErrorOf(errno);
        Acl access(acl_get_fd(folder.fd.get()));
        if (!access)
            return ErrorOf(errno);
        // out is replaced only once the access list has been read; a folder without a default list
        // reports its own entries alone.
        out = AccessList {};
        ReadAcl(access.get(), 0, info, out.entries);
        // Reading through the /proc/self/fd path reaches the folder already opened, not one found
        // again by name.
        Acl inherited(acl_get_file(DescriptorPath(folder.fd.get()).c_str(), ACL_TYPE_DEFAULT));
        if (inherited)
            ReadAcl(inherited.get(), kInheritableFlags, info, out.entries);
        return RegError::Success;
    }

    RegError SetKeySecurity(RegRoot root, std::string_view path, const AccessList& list) override
    {
        FileRegistry::KeyFolder folder = OpenFolder(root, path);
        struct stat info;
        if (!folder.fd)
            return folder.error;
        if (::fstat(folder.fd.get(), &info) != 0)
            return ErrorOf(errno);
        std::vector<const AccessEntry*> own, inheritable;
        for (const AccessEntry& entry : list.entries) {
            if (entry.flags & AccessEntry::kInheritOnly)
                inheritable.push_back(&entry);
            else
                own.push_back(&entry);
        }
        // The access list is applied first, so a failure with the default list or with the files
        // below leaves the folder's new access list in place.
        Acl access;
        if (!BuildAcl(own, info, true, access))
            return RegError::InvalidData;
        if (acl_set_fd(folder.fd.get(), access.get()) != 0)
            return ErrorOf(errno);
        // An empty inheritable part leaves any existing default list as it is.
        if (!inheritable.empty()) {
            // Default lists are set by name only: the name of the folder already opened.
            Acl defaults;
            if (!BuildAcl(inheritable, info, true, defaults)
                || acl_set_file(DescriptorPath(folder.fd.get()).c_str(), ACL_TYPE_DEFAULT, defaults.get()) != 0)
                return RegError::InvalidData;
        }
        // The key's values live in files of its folder: they follow the key's list. The registry
        // keeps a values file's permissions across its atomic rewrites. Links are left alone.
        for (const char* name : { FileRegistry::kValuesFileName, FileRegistry::kLockFileName }) {
            // O_NOFOLLOW makes a link fail to open and O_NONBLOCK keeps a FIFO from blocking. In
            // those cases, and for a missing or non-regular file, the name is skipped.
            UniqueFd file(::openat(folder.fd.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat fileInfo;
            if (!file || ::fstat(file.get(), &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode))
                continue;
            Acl fileAcl;
            // The list is built against the file's own stat, so owner and group entries follow
            // that file's owner, and with folder false, so no execute bit is granted.
            if (!BuildAcl(own, fileInfo, false, fileAcl) || acl_set_fd(file.get(), fileAcl.get()) != 0)
                return ErrorOf(errno);
        }
        return RegError::Success;
    }

    bool StartElevated(const std::vector<std::string>& arguments) override
    {
        std::string program = CurrentExecutablePath();
        if (program.empty())
            return false;
        // pkexec clears the environment: the display goes along as NAME=value arguments of env,
        // each one argument, so nothing in them is ever parsed. The registry's places do not:
        // root opens the installed machine folder and the user's own hive, never a folder that
        // the asking user names.
        std::vector<std::string> argv = { "pkexec", "env" };
        for (const char* name : { "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR" }) {
            if (const char* value = std::getenv(name); value && *value)
                argv.push_back(std::string(name) + "=" + value);
        }
        argv.push_back(program);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // pkexec serves only a caller that is still alive, so the caller waits for its end. It
        // answers 126 when the user dismissed the request and 127 when it was refused.
        RunResult run = RunAndWait(argv);
        // An exit code of -1, from a process that ended by a signal, also counts as failure; any
        // other code, even 1, counts as a start.
        return run.started && run.exitCode >= 0 && run.exitCode != 126 && run.exitCode != 127;
    }

private:
    static std::string UserName(uid_t uid)
    {
        struct passwd entry;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name)
            return {};
        return found->pw_name;
    }

    static FileRegistry::KeyFolder OpenFolder(RegRoot root, std::string_view path)
    {
        // RegRoot::Users has no folder here; the empty KeyFolder has no descriptor, so both
        // callers return its error.
        if (root == RegRoot::Users)
            return {};
        return FileRegistry(FileRegistry::RootsFromEnvironment()).OpenKeyFolder(root, path, false);
    }

    static std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
};

} // namespace

std::unique_ptr<Security> CreateSystemSecurity()
{
    return std::make_unique<PosixSecurity>();
}

} // namespace qor::platform
