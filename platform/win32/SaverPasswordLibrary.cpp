#include "platform/SaverPasswordLibrary.h"

#include <string>
#include <windows.h>

namespace qor::platform {

namespace {

using VerifyScreenSavePwdFunction = BOOL(WINAPI*)(HWND);

class PasswordCplVerifier final : public SaverPasswordVerifier {
public:
    PasswordCplVerifier(HMODULE library, VerifyScreenSavePwdFunction verify)
        : m_library(library)
        , m_verify(verify)
    {
    }
    ~PasswordCplVerifier() override { FreeLibrary(m_library); }
    PasswordCplVerifier(const PasswordCplVerifier&) = delete;
    PasswordCplVerifier& operator=(const PasswordCplVerifier&) = delete;

    bool Verify(uintptr_t window) override { return m_verify(reinterpret_cast<HWND>(window)) != FALSE; }

private:
    HMODULE m_library;
    VerifyScreenSavePwdFunction m_verify;
};

class SystemSaverPasswordLibrary final : public SaverPasswordLibrary {
public:
    std::unique_ptr<SaverPasswordVerifier> Load() override
    {
        // Only the system folder's copy: a PASSWORD.CPL beside the program or in the current
        // folder would otherwise be loaded, and run, in its place.
        char systemDir[MAX_PATH];
        UINT length = GetSystemDirectoryA(systemDir, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return nullptr;
        std::string path = std::string(systemDir, length) + "\\PASSWORD.CPL";
        HMODULE library = LoadLibraryA(path.c_str());
        if (!library)
            return nullptr;
        FARPROC proc = GetProcAddress(library, "VerifyScreenSavePwd");
        if (!proc) {
            FreeLibrary(library);
            return nullptr;
        }
        // Through the generic function type, which converts to any other without a warning.
        auto verify = reinterpret_cast<VerifyScreenSavePwdFunction>(reinterpret_cast<void (*)()>(proc));
        return std::make_unique<PasswordCplVerifier>(library, verify);
    }

    void SetScreenSaverRunning(bool running) override
    {
        UINT wasRunning = 0;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &wasRunning, 0);
    }
};

} // namespace

std::unique_ptr<SaverPasswordLibrary> CreateSaverPasswordLibrary()
{
    return std::make_unique<SystemSaverPasswordLibrary>();
}

} // namespace qor::platform
