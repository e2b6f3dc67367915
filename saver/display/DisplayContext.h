#pragma once

#include "platform/Clock.h"
#include "platform/DisplayWindow.h"
#include "platform/EventLoop.h"
#include "platform/Processes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// What a display window works with: the application's settings record and store, the loop its
// timers and messages run on, the clock of its cycle and the window system it shows in.
struct DisplayContext {
    CSettingsRecord& settings;
    CRegistryStore& store;
    platform::EventLoop& loop;
    const platform::Clock& clock;
    platform::WindowSystem& windows;
    // The thread id a restarting instance passed with "/f"; 0 when none.
    uint32_t restartThreadId = 0;
    // Starts the screen saver's next instance; the platform's detached start by default.
    std::function<platform::StartResult(const std::vector<std::string>&)> startProcess = platform::StartDetached;
    std::function<std::string()> executablePath = platform::CurrentExecutablePath;
    std::function<uint32_t()> currentThreadId = platform::CurrentThreadId;
};

} // namespace qor
