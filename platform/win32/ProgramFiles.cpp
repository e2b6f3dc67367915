/*
 * Finds the program's data files and turns file paths into file URLs. ProgramFilePath tries, in
 * order, the QORVANE_DATA_DIR variable, the executable's folder and the build's source resource
 * folder, and returns the first regular file found as an absolute, normalized path.
 */
#include "platform/ProgramFiles.h"

#include "platform/PercentEncoding.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/WideText.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <windows.h>

namespace qor::platform {

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDirectory()
{
    std::wstring name = win32::ExecutableFileName();
    return name.empty() ? fs::path() : fs::path(name).parent_path();
}

fs::path EnvironmentPath(const wchar_t* variable)
{
    // The measuring call counts the terminating zero, so 1 or less means unset or empty.
    DWORD size = GetEnvironmentVariableW(variable, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring value(size, L'\0');
    DWORD length = GetEnvironmentVariableW(variable, value.data(), size);
    // length >= size means the value grew between the calls.
    if (length == 0 || length >= size)
        return {};
    value.resize(length);
    return fs::path(value);
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string ProgramFilePath(std::string_view fileName)
{
    // Windows programs keep their files beside them.
    std::array<fs::path, 3> candidates {
        EnvironmentPath(L"QORVANE_DATA_DIR"),
        ExecutableDirectory(),
        // A build that is run where it was built finds its files in the source tree.
        fs::path(win32::WideFromUtf8(QORVANE_SOURCE_RESOURCE_DIR)),
    };
    std::wstring wideName = win32::WideFromUtf8(fileName);
    // An empty name would make the folder itself the candidate.
    if (wideName.empty())
        return {};

    for (const fs::path& dir : candidates) {
        if (dir.empty())
            continue;
        std::error_code error;
        fs::path file = dir / fs::path(wideName);
        // A folder that cannot be read is skipped like one without the file.
        if (!fs::is_regular_file(file, error))
            continue;
        fs::path absolute = fs::absolute(file, error);
        if (error)
            continue;
        return win32::Utf8FromWide(absolute.lexically_normal().wstring());
    }
    return {};
}

std::string FileUrlFromPath(std::string_view path)
{
    std::wstring wide = win32::WideFromUtf8(path);
    for (wchar_t& c : wide) {
        if (c == L'\\')
            c = L'/';
    }
    std::string utf8 = win32::Utf8FromWide(wide);

    std::string url = "file://";
    std::string_view rest = utf8;
    if (rest.starts_with("//")) {
        // A share (\\server\share\file) keeps its server as the address's host.
        rest.remove_prefix(2);
    } else {
        url.push_back('/');
        // One leading slash is dropped, as url already ends with one.
        if (rest.starts_with('/'))
            rest.remove_prefix(1);
        // The drive's colon stays as it is: "file:///C:/".
        if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
            url.append(rest.substr(0, 2));
            rest.remove_prefix(2);
        }
    }

    AppendPercentEncodedPath(url, rest);
    return url;
}

} // namespace qor::platform
