#pragma once

#include "platform/DisplayWindow.h"

namespace qor::platform::win32 {

// Windows on Win32: top-level windows found by their exact title, messages to them posted with
// PostMessageW whichever process owns them.
class WinWindowSystem final : public WindowSystem {
public:
    std::unique_ptr<DisplayWindow> CreateSaverWindow(std::string_view title, MessageTarget& target) override;
    std::unique_ptr<DisplayWindow> CreateChildWindow(uint64_t parentId, MessageTarget& target) override;
    bool TopLevelWindowExists(std::string_view title) override;
    bool PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool BringToFront(std::string_view title) override;
};

} // namespace qor::platform::win32
