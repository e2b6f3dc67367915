#pragma once

#include "platform/Dialogs.h"
#include "platform/DisplayWindow.h"
#include "platform/DownloadManagerLink.h"
#include "platform/EventLoop.h"
#include "platform/Registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

// What a platform's composition root hands the screen saver program: the services that differ in
// kind between platforms. The rest (processes, HTTP, locale, security, the session lock) are the
// platform's free functions, the same names on every platform.
struct SaverPlatform {
    platform::Registry& registry;
    platform::EventLoop& loop;
    platform::WindowSystem& windows;
    // The desktop's dialogs for one run of the configuration sheet.
    std::function<std::unique_ptr<platform::Dialogs>()> makeDialogs;
    // The monitors the configuration's Default Options page may choose between.
    std::function<int()> monitorCount;
    // The download manager listening on `port` on this machine; none leaves the band's download
    // status at "No Files".
    std::function<std::unique_ptr<platform::DownloadManagerLink>(uint16_t port, const std::string& secret)>
        makeDownloadManagerLink;
};

// Runs the screen saver program on its arguments (those after the program name) and returns its
// exit status.
int RunSaverProgram(const std::vector<std::string>& arguments, SaverPlatform& platform);

} // namespace qor
