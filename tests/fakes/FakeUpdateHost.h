#pragma once

#include "platform/EventLoop.h"
#include "saver/remote/RemoteUpdater.h"

#include <string>

namespace qor::testing {

// A full-screen display window as far as the remote update asks: nothing held, no sheet open.
class FakeUpdateHost final : public CRemoteUpdateHost {
public:
    void HoldPageChange(bool) override { }
    void NotifySheetReload() override { }
    bool IsPreviewMode() const override { return false; }
    std::string ParentWindowTitle() const override { return {}; }
};

// The window a download reports to: hands the completion to the update.
class UpdaterWindow final : public platform::MessageTarget {
public:
    CRemoteUpdater* updater = nullptr;
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message == WM_DOWNLOAD_COMPLETE)
            updater->OnTXTReadFileCompleted(wParam, lParam);
    }
};

} // namespace qor::testing
