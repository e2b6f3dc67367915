/*
 * Implements the Security interface on the Win32 security calls. SIDs cross the interface in their
 * S-1-… text form, converted by SidText and ConvertStringSidToSidW. Buffers that the system
 * allocates with LocalAlloc are freed by LocalMemory when their scope ends. Key security goes
 * through OpenRegistryKey with only the rights each call needs: READ_CONTROL to read, and
 * WRITE_DAC as well to write.
 */
#include "platform/Security.h"

#include "platform/Processes.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/RegistryKeyHandle.h"
#include "platform/win32/WideText.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#define SECURITY_WIN32
#include <security.h>

// windows.h renames LookupAccountSid to its A form; the interface keeps the plain name.
#undef LookupAccountSid

namespace qor::platform {

namespace {

// Memory that a system call allocated with LocalAlloc.
struct LocalMemory {
    HLOCAL memory = nullptr;
    explicit LocalMemory(HLOCAL owned) : memory(owned) { }
    ~LocalMemory()
    {
        if (memory)
            LocalFree(memory);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
};

std::string SidText(PSID sid)
{
    LPWSTR text = nullptr;
    // Empty on failure; callers treat an empty result as a SID that could not be converted.
    if (!ConvertSidToStringSidW(sid, &text))
        return {};
    // The call allocated the string with LocalAlloc; owner frees it after the conversion below has
    // copied it.
    LocalMemory owner(text);
    return win32::Utf8FromWide(text);
}

RegError ErrorOf(DWORD status)
{
    return RegError(int32_t(status));
}

class WinSecurity final : public Security {
public:
    bool IsAdmin() override
    {
        // Membership as an access check sees it: a filtered token's administrators group is for
        // deny only and does not count, so only an elevated administrator passes.
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        // Builds the builtin Administrators group SID, S-1-5-32-544, from the NT authority and two
        // subauthorities; FreeSid releases it whether or not the check succeeds.
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                &administrators))
            return false;
        BOOL member = FALSE;
        bool checked = CheckTokenMembership(nullptr, administrators, &member);
        FreeSid(administrators);
        return checked && member;
    }

    std::string CurrentUserName() override
    {
        ULONG size = 0;
        // Without a buffer the call only reports the needed length, terminator included; zero
        // means it failed for another reason.
        GetUserNameExW(NameSamCompatible, nullptr, &size);
        if (size == 0)
            return {};
        std::wstring name(size, L'\0');
        if (!GetUserNameExW(NameSamCompatible, name.data(), &size))
            return {};
        name.resize(size);
        return win32::Utf8FromWide(name);
    }

    std::optional<std::string> LookupAccountSid(std::string_view account) override
    {
        std::wstring name = win32::WideFromUtf8(account);
        DWORD sidSize = 0;
        DWORD domainSize = 0;
        SID_NAME_USE use;
        // Without buffers the call fails with ERROR_INSUFFICIENT_BUFFER and reports both sizes;
        // any other outcome, such as an unknown account, gives no SID.
        LookupAccountNameW(nullptr, name.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || sidSize == 0)
            return std::nullopt;
        std::vector<uint8_t> sid(sidSize);
        std::wstring domain(domainSize + 1, L'\0');
        if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &use))
            return std::nullopt;
        std::string text = SidText(sid.data());
        if (text.empty())
            return std::nullopt;
        return text;
    }

    bool IsExistingUserSid(std::string_view text) override
    {
        PSID sid = nullptr;
        if (!ConvertStringSidToSidW(win32::WideFromUtf8(text).c_str(), &sid))
            return false;
        LocalMemory owner(sid);
        wchar_t name[256];
        wchar_t domain[256];
        DWORD nameSize = 256;
        DWORD domainSize = 256;
        SID_NAME_USE use;
        // True only for text that parses, resolves, and names a user account; groups, aliases and
        // well-known SIDs give false.
        return LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use) && use == SidTypeUser;
    }

    RegError GetKeySecurity(RegRoot root, std::string_view path, AccessList& out) override
    {
        win32::RegistryKeyHandle key;
        if (LONG status = win32::OpenRegistryKey(root, path, READ_CONTROL, false, key); status != ERROR_SUCCESS)
            return ErrorOf(DWORD(status));
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        DWORD status = GetSecurityInfo(key.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
            nullptr, &descriptor);
        if (status != ERROR_SUCCESS)
            return ErrorOf(status);
        // dacl points inside the descriptor GetSecurityInfo allocated, so it is read only while
        // owner holds that memory.
        LocalMemory owner(descriptor);

        out = AccessList {};
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        // The inheritance and protection flags are copied only if the control word can be read;
        // otherwise they keep their reset values.
        if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
            out.autoInherited = control & SE_DACL_AUTO_INHERITED;
            out.isProtected = control & SE_DACL_PROTECTED;
        }
        // A descriptor with no DACL at all is reported as present false with no entries, unlike an
        // empty DACL.
        out.present = dacl != nullptr;
        if (!dacl)
            return RegError::Success;
        for (DWORD index = 0; index < dacl->AceCount; ++index) {
            void* ace = nullptr;
            if (!GetAce(dacl, index, &ace))
                return ErrorOf(GetLastError());
            const ACE_HEADER& header = *static_cast<const ACE_HEADER*>(ace);
            if (header.AceType != ACCESS_ALLOWED_ACE_TYPE && header.AceType != ACCESS_DENIED_ACE_TYPE)
                return RegError::InvalidData; // a kind this interface cannot carry back unchanged
            // Both kinds share one layout: header, mask, then the identifier.
            const ACCESS_ALLOWED_ACE& entry = *static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            AccessEntry converted;
            // The SID begins at SidStart, right after the mask.
            converted.sid = SidText(const_cast<DWORD*>(&entry.SidStart));
            converted.mask = entry.Mask;
            // AceFlags keep the inheritance bits, so SetKeySecurity can write the entry back
            // unchanged.
            converted.flags = header.AceFlags;
            converted.type = header.AceType == ACCESS_DENIED_ACE_TYPE ? AccessEntry::kDenied : AccessEntry::kAllowed;
            if (converted.sid.empty())
                return RegError::InvalidData;
            out.entries.push_back(std::move(converted));
        }
        return RegError::Success;
    }

    RegError SetKeySecurity(RegRoot root, std::string_view path, const AccessList& list) override
    {
        // Converted SIDs are kept until the ACL is built, since each Add…AceEx call copies its SID
        // from this memory.
        std::vector<std::unique_ptr<LocalMemory>> sids;
        DWORD size = sizeof(ACL);
        for (const AccessEntry& entry : list.entries) {
            PSID sid = nullptr;
            if (!ConvertStringSidToSidW(win32::WideFromUtf8(entry.sid).c_str(), &sid))
                return RegError::InvalidData;
            sids.push_back(std::make_unique<LocalMemory>(sid));
            // An ACE's SidStart field overlaps the SID's first DWORD. Example: a SID with two
            // subauthorities is 16 bytes, and the header plus mask add 8, so the entry needs 24
            // bytes; after the 8-byte ACL header, one entry totals 32.
            size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
        }
        std::vector<uint8_t> aclBytes(size, 0);
        PACL acl = reinterpret_cast<PACL>(aclBytes.data());
        if (!InitializeAcl(acl, size, ACL_REVISION))
            return ErrorOf(GetLastError());
        // Entries are added in list order, which is the order the system checks them; the i-th SID
        // belongs to the i-th entry.
        for (size_t i = 0; i < list.entries.size(); ++i) {
            const AccessEntry& entry = list.entries[i];
            PSID sid = sids[i]->memory;
            BOOL added = entry.type == AccessEntry::kDenied
                ? AddAccessDeniedAceEx(acl, ACL_REVISION, entry.flags, entry.mask, sid)
                : AddAccessAllowedAceEx(acl, ACL_REVISION, entry.flags, entry.mask, sid);
            if (!added)
                return ErrorOf(GetLastError());
        }

        SECURITY_DESCRIPTOR descriptor;
        if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)
            || !SetSecurityDescriptorDacl(&descriptor, list.present, list.present ? acl : nullptr, FALSE))
            return ErrorOf(GetLastError());
        // Auto-inherited takes precedence: with both flags set only the auto-inherit bits are
        // written, and with isProtected alone SE_DACL_PROTECTED blocks inheritance from the parent
        // key.
        SECURITY_DESCRIPTOR_CONTROL bits = list.autoInherited ? SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED
            : list.isProtected                                ? SE_DACL_PROTECTED
                                                              : 0;
        if (bits && !SetSecurityDescriptorControl(&descriptor, bits, bits))
            return ErrorOf(GetLastError());

        win32::RegistryKeyHandle key;
        // The key is opened only after the descriptor is built, so a list that cannot be converted
        // fails without touching the key.
        if (LONG status = win32::OpenRegistryKey(root, path, READ_CONTROL | WRITE_DAC, false, key); status != ERROR_SUCCESS)
            return ErrorOf(DWORD(status));
        // Only the DACL is replaced; the owner, group and audit settings stay as they are.
        return ErrorOf(DWORD(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor)));
    }

    bool StartElevated(const std::vector<std::string>& arguments) override
    {
        std::wstring program = win32::ExecutableFileName();
        if (program.empty())
            return false;
        std::vector<std::wstring> wide;
        for (const std::string& argument : arguments)
            wide.push_back(win32::WideFromUtf8(argument));
        // Quoted, so that a user name with a blank stays one argument.
        std::wstring parameters = win32::QuoteCommandLine(wide);

        SHELLEXECUTEINFOW request {};
        request.cbSize = sizeof request;
        // The screen saver's file is started as a program, whatever its extension says.
        request.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC;
        request.lpClass = L"exefile";
        // The runas verb asks for elevation, so the user sees the elevation prompt; declining it
        // makes the call fail.
        request.lpVerb = L"runas";
        request.lpFile = program.c_str();
        request.lpParameters = parameters.c_str();
        request.nShow = SW_SHOWNORMAL;
        // SEE_MASK_NOASYNC lets the launch finish before returning; the result says whether the
        // program started, not how it ended.
        return ShellExecuteExW(&request);
    }
};

} // namespace

std::unique_ptr<Security> CreateSystemSecurity()
{
    return std::make_unique<WinSecurity>();
}

} // namespace qor::platform
