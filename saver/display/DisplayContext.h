#pragma once

#include "platform/Clock.h"
#include "platform/DisplayWindow.h"
#include "platform/DownloadManagerLink.h"
#include "platform/EventLoop.h"
#include "platform/Locale.h"
#include "platform/Processes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class CRegistryStore;
class CRemoteUpdater;
class CRemoteUpdateHost;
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
    // How the screen saver's next instance is started: detached, from this program's file, told
    // this thread's id.
    platform::ProcessStarter startProcess;
    std::function<std::string()> executablePath;
    std::function<uint32_t()> currentThreadId;
    // The remote update of the display window; without it the window fetches nothing.
    std::function<std::unique_ptr<CRemoteUpdater>(CRemoteUpdateHost&)> makeRemoteUpdater;
    // The preview that the system's display settings started (as opposed to a full display in a
    // window of its own).
    bool previewMode = false;
    // The marquee's dates and times; without it the window shows no marquee band.
    const platform::Locale* locale = nullptr;
    // The link to the download manager listening on `port` on this machine, asking with its RPC
    // `secret` (none when empty), for the band's download status; without it the status reads
    // "No Files".
    std::function<std::unique_ptr<platform::DownloadManagerLink>(uint16_t port, const std::string& secret)>
        makeDownloadManagerLink {};
};

} // namespace qor
