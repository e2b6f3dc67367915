#pragma once

#include "platform/Dialogs.h"

#include <gtk/gtk.h>

namespace qor::platform {

// The desktop's dialogs on GTK 3: message boxes, the file, folder, font and colour choosers, and
// the dialogs and sheet of the configuration drawn from their layouts. Each runs modally over the
// window in front (the sheet while it is open).
class GtkDialogs final : public Dialogs {
public:
    GtkDialogs();

    void MessageBox(std::string_view text, std::string_view title, MessageIcon icon) override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title) override;
    bool ChooseFont(FontChoice& font) override;
    bool ChooseColor(uint32_t& colorRef) override;
    int RunModal(DialogLogic& dialog) override;
    int RunSheet(SheetLogic& sheet) override;
    void Beep() override;

    // False when there is no display to show dialogs on.
    bool Available() const { return m_available; }
    // The monitors of the display (1 without a display).
    int MonitorCount() const;

private:
    GtkWindow* Parent() const;

    bool m_available = false;
    std::vector<GtkWindow*> m_windows; // the modal windows open, innermost last
    friend class GtkSheet;
};

} // namespace qor::platform
