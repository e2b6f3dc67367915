#pragma once

#include <cstdint>
#include <memory>

namespace qor::platform {

// The password dialog of the Windows 95/98/Me family (PASSWORD.CPL's verification function).
class SaverPasswordVerifier {
public:
    virtual ~SaverPasswordVerifier() = default;
    // Shows the system's password dialog over the window; true when the password was right or
    // is not needed.
    virtual bool Verify(uintptr_t window) = 0;
};

class SaverPasswordLibrary {
public:
    virtual ~SaverPasswordLibrary() = default;
    // Loads the library and finds its verification function; null when either is missing. The
    // library stays loaded while the verifier lives.
    virtual std::unique_ptr<SaverPasswordVerifier> Load() = 0;
    // The system's "screen saver running" flag, which keeps the user from switching away.
    virtual void SetScreenSaverRunning(bool running) = 0;
};

// The system's library; on systems without one, Load() always answers null.
std::unique_ptr<SaverPasswordLibrary> CreateSaverPasswordLibrary();

} // namespace qor::platform
