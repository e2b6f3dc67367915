#pragma once

#include "platform/DisplayWindow.h"

namespace qor::platform {

// Windows on GTK under X11. GTK starts with the first window, so that a start that opens no
// window never needs a display.
class GtkWindowSystem final : public WindowSystem {
public:
    std::unique_ptr<DisplayWindow> CreateSaverWindow(std::string_view title, MessageTarget& target) override;
    std::unique_ptr<DisplayWindow> CreateChildWindow(uint64_t parentId, MessageTarget& target) override;
    bool TopLevelWindowExists(std::string_view title) override;
    bool PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool BringToFront(std::string_view title) override;

private:
    bool EnsureToolkit();
    bool m_started = false;
};

} // namespace qor::platform
