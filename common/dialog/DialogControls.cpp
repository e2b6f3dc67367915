/*
 * Keeps each addressed control's state in a map keyed by id, filled from a dialog template, and
 * lets the dialog logic set that state while the User methods act for the user. The setters reach
 * only the observer, through Assign or Changed; only the User methods reach the command sink, so
 * the logic setting a value never fires its own handlers. Every lookup of an unknown id goes
 * through State and throws std::out_of_range, except UserHover, which never looks the id up.
 */
#include "common/dialog/DialogControls.h"

#include <algorithm>
#include <stdexcept>

namespace qor::platform {

DialogControls::DialogControls(const DialogTemplate& layout)
{
    // A radio marked WS_GROUP starts a group; the radios after it join that group, whatever
    // other controls stand between them.
    int group = 0;
    for (const ControlTemplate& c : layout.controls) {
        // The first radio opens group 1 even without WS_GROUP, and radios without an id still
        // advance the counter; e.g. radio, radio, radio WS_GROUP gives groups 1, 1, 2.
        if (c.kind == ControlKind::RadioButton && (group == 0 || c.HasStyle("WS_GROUP")))
            ++group;
        if (c.id == -1 || c.id == 65535)
            continue; // labels without an id are never addressed
        ControlState& state = m_controls[c.id];
        state.kind = c.kind;
        // Edits and combos start empty: their template text is not taken as content.
        state.text = c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ? std::string() : c.text;
        state.enabled = !c.HasStyle("WS_DISABLED");
        // The template parser stores a negated style as the single string "NOT WS_VISIBLE", which
        // is what this matches.
        state.visible = !c.HasStyle("NOT WS_VISIBLE");
        if (c.kind == ControlKind::RadioButton)
            state.radioGroup = group;
    }
}

const ControlState& DialogControls::State(int id) const
{
    auto found = m_controls.find(id);
    if (found == m_controls.end())
        throw std::out_of_range("no control " + std::to_string(id));
    return found->second;
}

ControlState& DialogControls::Mutable(int id)
{
    // Reuses State's lookup, so an unknown id throws here too.
    return const_cast<ControlState&>(State(id));
}

std::vector<int> DialogControls::Ids() const
{
    std::vector<int> ids;
    // Ids come out ascending, in the map's order.
    for (const auto& [id, state] : m_controls)
        ids.push_back(id);
    return ids;
}

void DialogControls::Changed(int id)
{
    if (m_observer)
        m_observer->ControlChanged(id);
}

void DialogControls::Send(int id, Notify code)
{
    if (m_sink)
        m_sink->OnCommand(id, code);
}

template <typename T>
void DialogControls::Assign(int id, T ControlState::*field, const T& value)
{
    ControlState& state = Mutable(id);
    // An equal value returns early, so a repeated SetCheck(id, 1) tells the observer nothing.
    if (state.*field == value)
        return;
    state.*field = value;
    Changed(id);
}

void DialogControls::SetText(int id, const std::string& text)
{
    Assign(id, &ControlState::text, text);
}

void DialogControls::SetCheck(int id, int check)
{
    Assign(id, &ControlState::check, check);
}

void DialogControls::Enable(int id, bool enable)
{
    Assign(id, &ControlState::enabled, enable);
}

void DialogControls::Show(int id, bool show)
{
    Assign(id, &ControlState::visible, show);
}

void DialogControls::SetItems(int id, std::vector<std::string> items)
{
    ControlState& state = Mutable(id);
    state.items = std::move(items);
    // New items always clear the selection and notify, even when the list is the same.
    state.selection = -1;
    Changed(id);
}

void DialogControls::SetSelection(int id, int index)
{
    const ControlState& state = Mutable(id);
    // A list view's selection indexes its rows, any other control's its items; an index outside
    // gives -1, e.g. index 3 of 3 items becomes none.
    size_t count = state.kind == ControlKind::ListView ? state.rows.size() : state.items.size();
    Assign(id, &ControlState::selection, (index >= 0 && size_t(index) < count) ? index : -1);
}

void DialogControls::SetRange(int id, int low, int high)
{
    ControlState& state = Mutable(id);
    state.rangeMin = low;
    state.rangeMax = high;
    // The upper bound is raised to low when high is below it, so std::clamp never gets an inverted
    // range; range 10 to 5 pins the position at 10.
    state.position = std::clamp(state.position, low, std::max(low, high));
    Changed(id);
}

void DialogControls::SetTickFrequency(int id, int frequency)
{
    Mutable(id).tickFrequency = frequency;
    Changed(id);
}

void DialogControls::SetPosition(int id, int position)
{
    const ControlState& state = Mutable(id);
    // Clamped with the same rule as SetRange, e.g. 150 in the default 0 to 100 becomes 100.
    Assign(id, &ControlState::position, std::clamp(position, state.rangeMin, std::max(state.rangeMin, state.rangeMax)));
}

void DialogControls::SetMaxChars(int id, size_t maxChars)
{
    Mutable(id).maxChars = maxChars;
    Changed(id);
}

void DialogControls::SetColor(int id, uint32_t colorRef)
{
    Mutable(id).color = colorRef;
    Changed(id);
}

void DialogControls::SetRows(int id, std::vector<std::vector<std::string>> rows, std::vector<int> checks, int selection)
{
    ControlState& state = Mutable(id);
    // Missing checks are padded with 0 and extra ones cut off, so rowChecks holds one entry per
    // row.
    checks.resize(rows.size(), 0);
    state.rows = std::move(rows);
    state.rowChecks = std::move(checks);
    state.selection = (selection >= 0 && size_t(selection) < state.rows.size()) ? selection : -1;
    Changed(id);
}

void DialogControls::SetUnderline(int id, bool underline)
{
    Assign(id, &ControlState::underline, underline);
}

void DialogControls::SetShield(int id, bool shield)
{
    Assign(id, &ControlState::shield, shield);
}

void DialogControls::SetTooltip(int id, const std::string& tooltip)
{
    Assign(id, &ControlState::tooltip, tooltip);
}

void DialogControls::SetFocus(int id)
{
    // Asking for the focus the control already has notifies nothing.
    if (m_focus == id)
        return;
    m_focus = id;
    if (m_observer)
        m_observer->FocusChanged(id);
}

void DialogControls::UserClick(int id)
{
    ControlState& state = Mutable(id);
    // Disabled or hidden controls ignore clicks and send no Clicked.
    if (!state.enabled || !state.visible)
        return;
    if (state.kind == ControlKind::CheckBox) {
        // Any nonzero check becomes 0, so a check of 2 clears on the next click.
        SetCheck(id, state.check ? 0 : 1);
    } else if (state.kind == ControlKind::RadioButton) {
        // Every radio of this group, this one included, is set: this one to 1, the others to 0,
        // each telling the observer only if its value changed.
        for (auto& [otherId, other] : m_controls) {
            if (other.kind == ControlKind::RadioButton && other.radioGroup == state.radioGroup)
                SetCheck(otherId, otherId == id ? 1 : 0);
        }
    }
    Send(id, Notify::Clicked);
}

void DialogControls::UserType(int id, const std::string& text)
{
    ControlState& state = Mutable(id);
    if (!state.enabled)
        return;
    // Moves the focus without FocusChanged, unlike SetFocus.
    m_focus = id;
    // A native edit refuses characters beyond its limit.
    std::string accepted = state.maxChars && text.size() > state.maxChars ? text.substr(0, state.maxChars) : text;
    // The comparison uses the cut text: with maxChars 4, typing "abcdef" over "abcd" sends
    // nothing.
    if (accepted == state.text)
        return;
    SetText(id, accepted);
    Send(id, Notify::Changed);
}

void DialogControls::UserSelect(int id, int index)
{
    ControlState& state = Mutable(id);
    if (!state.enabled)
        return;
    // SelChange is sent even when the selection stayed the same or the index fell outside and
    // became -1.
    SetSelection(id, index);
    Send(id, Notify::SelChange);
}

void DialogControls::UserScroll(int id, int position, bool endTracking)
{
    if (!State(id).enabled)
        return;
    // The position is clamped to the range before Scroll or ScrollEnd is sent.
    SetPosition(id, position);
    Send(id, endTracking ? Notify::ScrollEnd : Notify::Scroll);
}

void DialogControls::UserLeave(int id)
{
    // The focus is dropped only if this control held it; KillFocus is sent either way.
    if (m_focus == id)
        m_focus = 0;
    Send(id, Notify::KillFocus);
}

void DialogControls::UserDoubleClick(int id, int row)
{
    if (!State(id).enabled)
        return;
    SetSelection(id, row);
    Send(id, Notify::DoubleClick);
}

void DialogControls::UserCheckRow(int id, int row, bool checked)
{
    ControlState& state = Mutable(id);
    if (!state.enabled || row < 0 || size_t(row) >= state.rowChecks.size())
        return;
    // Set directly rather than through Assign, so the observer hears of it even when the row
    // already had that check.
    state.rowChecks[size_t(row)] = checked ? 1 : 0;
    m_lastCheckedRow = row;
    Changed(id);
    Send(id, Notify::RowChecked);
}

void DialogControls::UserDropFiles(int id, std::vector<std::string> paths)
{
    // An empty drop sends nothing and leaves the previous DroppedFiles in place.
    if (!State(id).enabled || paths.empty())
        return;
    m_droppedFiles = std::move(paths);
    Send(id, Notify::FilesDropped);
}

void DialogControls::UserHover(int id, bool over)
{
    // Sent for disabled and hidden controls too, with no lookup, so an unknown id does not throw
    // here.
    Send(id, over ? Notify::MouseEnter : Notify::MouseLeave);
}

} // namespace qor::platform
