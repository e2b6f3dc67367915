#pragma once

#include <string>
#include <string_view>

namespace qor::platform::win32 {

// The screen saver's file as the installer puts it: in the system directory, where the desktop's
// screen saver settings look for it.
constexpr std::string_view kScreenSaverFileName = "Qorvane.scr";

// The system directory (UTF-8), empty when the system does not say.
std::string SystemDirectory();

// The screen saver's path in the system directory.
std::string InstalledScreenSaverPath();

// While it lives, a 32-bit program on 64-bit Windows sees the real system directory rather than
// the 32-bit one. Where the system has no such redirection it does nothing.
class FileSystemRedirectionOff {
public:
    FileSystemRedirectionOff();
    ~FileSystemRedirectionOff();
    FileSystemRedirectionOff(const FileSystemRedirectionOff&) = delete;
    FileSystemRedirectionOff& operator=(const FileSystemRedirectionOff&) = delete;

private:
    void* m_previous = nullptr;
    bool m_disabled = false;
};

// Makes the program at `path` the current user's screen saver beyond the registry values: the old
// profile file's entry, the system parameter that switches the screen saver on, and the
// notification that tells running programs the desktop settings changed.
void AnnounceScreenSaver(std::string_view path);

} // namespace qor::platform::win32
