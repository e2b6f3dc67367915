#include "platform/win32/ModuleFile.h"

#include <windows.h>

namespace qor::platform::win32 {

std::wstring ExecutableFileName()
{
    // Paths may be longer than MAX_PATH; grow until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        if (name.size() >= 32768)
            return {};
        name.resize(name.size() * 2);
    }
}

} // namespace qor::platform::win32
