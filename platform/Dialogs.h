#pragma once

#include "common/dialog/DialogControls.h"
#include "platform/TextPainter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

enum class MessageIcon { None, Error, Warning, Information };

struct FileFilter {
    std::string name;    // "QOR Screen Saver Playlist (*.qor)"
    std::string pattern; // "*.qor", several separated by ";"
};

struct FileRequest {
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters; // the first is preselected
    std::string defaultExtension;    // added to a saved name that has none
    std::string initialDirectory;
};

// A marquee font as the settings keep it, which the font chooser edits.
using FontChoice = FontSpec;

// The logic of one dialog or page, which a toolkit window shows: its layout, its controls' state
// and the handlers of its controls' notifications.
class DialogLogic : public DialogControls::CommandSink {
public:
    virtual const DialogTemplate& Layout() const = 0;
    virtual DialogControls& Controls() = 0;
    // Called once the window exists; fills the controls.
    virtual void OnInitDialog() = 0;
    // Non-zero once the dialog has ended (IDOK or IDCANCEL); the toolkit then closes it.
    virtual int EndResult() const = 0;
    // The close box and Escape.
    virtual void OnCancel() = 0;
    // Asked of a sheet's page before another tab, OK or Apply takes effect; false keeps it in front.
    virtual bool OnKillActive() { return true; }
};

// A property sheet: tabs of pages and the buttons below them.
class SheetLogic {
public:
    enum class Button { Ok, Cancel, Apply, Help, Preview, Banner };

    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void PagesChanged() = 0;       // pages were added or removed
        virtual void ActivePageChanged() = 0;  // the logic switched tabs itself
        virtual void ButtonsChanged() = 0;     // Apply's state or the labels below the tabs
    };

    virtual ~SheetLogic() = default;
    virtual void SetObserver(Observer* observer) = 0;
    virtual std::string Title() const = 0;
    virtual std::vector<DialogLogic*> Pages() = 0;
    virtual int ActivePage() const = 0;
    // The user picked a tab; false when the current page refuses to be left.
    virtual bool SelectPage(int index) = 0;
    virtual void Press(Button button) = 0;
    virtual bool ApplyEnabled() const = 0;
    virtual std::string ConfigForLabel() const = 0; // "Configuration for:" or empty
    virtual std::string ConfigForUser() const = 0;  // the user name or "All users"
    // Non-zero once the sheet has closed (IDOK or IDCANCEL).
    virtual int EndResult() const = 0;
    // A message another process sent to the sheet's window.
    virtual void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// The services of the desktop that dialogs call: message boxes, choosers, running dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void MessageBox(std::string_view text, std::string_view title, MessageIcon icon) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> ChooseFolder(std::string_view title) = 0;
    // Edit in place; false when the user cancelled.
    virtual bool ChooseFont(FontChoice& font) = 0;
    virtual bool ChooseColor(uint32_t& colorRef) = 0;
    // Runs the dialog until it ends; returns its end result.
    virtual int RunModal(DialogLogic& dialog) = 0;
    // Shows the sheet until it closes; returns its end result. The sheet's window carries its title.
    virtual int RunSheet(SheetLogic& sheet) = 0;
    virtual void Beep() = 0;
};

} // namespace qor::platform
