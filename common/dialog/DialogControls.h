#pragma once

#include "common/dialog/DialogTemplate.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::platform {

// Notifications a control sends to its dialog, as the dialog's command handlers receive them.
enum class Notify {
    Clicked,     // a button, check box or radio button was pressed
    Changed,     // the user changed an edit's text
    SelChange,   // the user chose another combo or list item
    KillFocus,   // an edit lost the keyboard focus
    Scroll,      // a slider moved
    ScrollEnd,   // a slider's end-of-tracking
    DoubleClick, // a list row was double-clicked
    RowChecked,  // the user ticked or cleared a list row's check box
    FilesDropped, // files were dropped on a list (DroppedFiles holds them)
    MouseEnter,  // the pointer came over a link
    MouseLeave,  // the pointer left a link
};

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct ControlState {
    ControlKind kind = ControlKind::Static;
    std::string text;
    int check = 0;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items; // combo items
    int selection = -1;
    int rangeMin = 0, rangeMax = 100, position = 0, tickFrequency = 0; // sliders and spins
    size_t maxChars = 0;                                               // edits; 0 is no limit
    int radioGroup = 0;                                                // radios of one group share it
    std::vector<std::vector<std::string>> rows; // list rows, one text per column
    std::vector<int> rowChecks;                 // list rows' check boxes
    int64_t color = -1;                                                // a swatch's or link's colour (red in the low byte)
    bool underline = false;                                            // a link's text
    bool shield = false;                                               // a button that asks for administrator rights
    std::string tooltip;                                               // shown while the pointer rests on it; empty for none
};

// The state of a dialog's controls, which the dialog logic reads and writes and the toolkit shows.
// Only what the user does is notified: the logic's own changes never re-enter its handlers.
class DialogControls {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void ControlChanged(int id) = 0;
        virtual void FocusChanged(int id) = 0;
    };
    class CommandSink {
    public:
        virtual ~CommandSink() = default;
        virtual void OnCommand(int id, Notify code) = 0;
    };

    DialogControls() = default;
    explicit DialogControls(const DialogTemplate& layout);
    DialogControls(const DialogControls&) = delete;
    DialogControls& operator=(const DialogControls&) = delete;

    void SetObserver(Observer* observer) { m_observer = observer; }
    void SetCommandSink(CommandSink* sink) { m_sink = sink; }

    bool Has(int id) const { return m_controls.count(id) > 0; }
    const ControlState& State(int id) const;
    std::vector<int> Ids() const;

    std::string Text(int id) const { return State(id).text; }
    void SetText(int id, const std::string& text);
    int Check(int id) const { return State(id).check; }
    void SetCheck(int id, int check);
    bool IsEnabled(int id) const { return State(id).enabled; }
    void Enable(int id, bool enable);
    bool IsVisible(int id) const { return State(id).visible; }
    void Show(int id, bool show);
    void SetItems(int id, std::vector<std::string> items);
    int Selection(int id) const { return State(id).selection; }
    void SetSelection(int id, int index);
    void SetRange(int id, int low, int high);
    void SetTickFrequency(int id, int frequency);
    int Position(int id) const { return State(id).position; }
    // Keeps the position within the range, as a slider does.
    void SetPosition(int id, int position);
    void SetMaxChars(int id, size_t maxChars);
    void SetColor(int id, uint32_t colorRef);
    void SetUnderline(int id, bool underline);
    // Marks a button as one that restarts with administrator rights (the system's shield).
    void SetShield(int id, bool shield);
    void SetTooltip(int id, const std::string& tooltip);
    void SetRows(int id, std::vector<std::vector<std::string>> rows, std::vector<int> checks, int selection);

    int Focus() const { return m_focus; }
    void SetFocus(int id);

    // What the user does; each ends in the notification the control sends.
    void UserClick(int id);
    void UserType(int id, const std::string& text);
    void UserSelect(int id, int index);
    void UserScroll(int id, int position, bool endTracking = false);
    void UserLeave(int id);
    void UserDoubleClick(int id, int row);
    void UserCheckRow(int id, int row, bool checked);
    void UserDropFiles(int id, std::vector<std::string> paths);
    void UserHover(int id, bool over);

    // The row of the last RowChecked and the files of the last FilesDropped.
    int LastCheckedRow() const { return m_lastCheckedRow; }
    const std::vector<std::string>& DroppedFiles() const { return m_droppedFiles; }

private:
    ControlState& Mutable(int id);
    // Sets one field of a control's state; the view hears of it only when the value changed.
    template <typename T>
    void Assign(int id, T ControlState::*field, const T& value);
    void Changed(int id);
    void Send(int id, Notify code);

    std::map<int, ControlState> m_controls;
    Observer* m_observer = nullptr;
    CommandSink* m_sink = nullptr;
    int m_focus = 0;
    int m_lastCheckedRow = -1;
    std::vector<std::string> m_droppedFiles;
};

} // namespace qor::platform
