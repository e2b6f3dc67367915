/*
 * Keeps a display list's rows in memory, reads them from and writes them to the bar-separated list
 * text, and ties the selection to the settings record's CurrentIndex. Text comes in through
 * FillFromText or AppendFromText, which split fields with NextField and append through AddRow,
 * which cuts each text to kRowTextMax. TextOfRows numbers keys afresh by row position, and
 * BuildText puts that text in the record. Selection changes go through SelectRow; those made for
 * the user also call UpdateCurrentIndex, which sets the key in the page and the record, stores it,
 * and marks the page modified.
 */
#include "saver/displaylist/ClipList.h"

#include "saver/displaylist/DisplayList.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <utility>

namespace qor {

namespace {

constexpr std::string_view kCurrentHeader = "QORSSL3.00";
constexpr std::string_view kOlderHeader = "QORSSL1.00";

// The text up to the next "|" (or the end); a missing field reads as empty.
std::string_view NextField(std::string_view& rest)
{
    size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    // With no bar left the whole rest is consumed, so loops on a non-empty rest always end; "a|b"
    // yields "a", then "b", then an empty rest.
    rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
    return field;
}

std::string_view Cut(std::string_view text, size_t max)
{
    return text.substr(0, std::min(text.size(), max));
}

} // namespace

// The page's CurrentIndex starts as the record's, while the selection and the mark start at
// kNoRow.
CClipList::CClipList(CSettingsRecord& record, CRegistryStore& store)
    : m_record(record)
    , m_store(store)
    , m_currentIndex(record.m_strCurrentIndex)
{
}

bool CClipList::TakeModified()
{
    // Returns the flag and clears it in one step, so each modification is reported once.
    return std::exchange(m_modified, false);
}

void CClipList::AddRow(std::string_view name, std::string_view location, bool checked)
{
    m_rows.push_back({ std::string(Cut(name, kRowTextMax)), std::string(Cut(location, kRowTextMax)), checked });
}

void CClipList::FillFromText(std::string_view text)
{
    std::string_view header = NextField(text);
    // Only the current form puts a key before each entry.
    bool keyed = header == kCurrentHeader;
    if (!keyed && header != kOlderHeader)
        return; // a damaged value, or "Access Denied"
    while (!text.empty()) {
        // Stored keys are skipped because TextOfRows numbers the rows again by position.
        if (keyed)
            NextField(text);
        std::string_view name = NextField(text);
        std::string_view location = NextField(text);
        // "QORSSL3.00|<<0>>|A|a.jpg|1|" skips "<<0>>" and adds row A, a.jpg, checked; a trailing
        // partial entry still adds a row, its missing fields empty.
        AddRow(name, location, NextField(text) == "1");
    }
}

bool CClipList::AppendFromText(std::string_view text)
{
    bool keyed = NextField(text) == kCurrentHeader;
    while (!text.empty()) {
        if (keyed)
            NextField(text);
        std::string_view name = NextField(text);
        std::string_view location = NextField(text);
        AddRow(name, location, NextField(text) == "1");
    }
    return true;
}

std::string CClipList::TextOfRows() const
{
    // Row i gets key "<<i>>", and name and location are cut to kStoredFieldMax, shorter than the
    // rows may hold.
    std::string text(kCurrentHeader);
    text += '|';
    for (size_t i = 0; i < m_rows.size(); ++i) {
        text += MakeEntryKey(static_cast<int32_t>(i));
        text += '|';
        text += Cut(m_rows[i].name, kStoredFieldMax);
        text += '|';
        text += Cut(m_rows[i].location, kStoredFieldMax);
        text += m_rows[i].checked ? "|1|" : "|0|";
    }
    return text;
}

void CClipList::BuildText()
{
    m_record.m_strClipList = TextOfRows();
}

void CClipList::DeleteAllRows()
{
    m_rows.clear();
    // Both are cleared so no index points into the emptied vector.
    m_selected = kNoRow;
    m_selectionMark = kNoRow;
}

bool CClipList::AddOrEditEntry(bool edit, EntryDialog& dialog)
{
    // Editing reads the row at m_selected, so it needs a selection.
    if (edit && m_selected == kNoRow)
        return false;
    std::string name, location;
    if (edit) {
        name = m_rows[size_t(m_selected)].name;
        location = m_rows[size_t(m_selected)].location;
    }
    // A cancelled dialog leaves every row as it was.
    if (!dialog.Run(name, location))
        return false;
    if (edit) {
        ClipRow& row = m_rows[size_t(m_selected)];
        row.name = Cut(name, kRowTextMax);
        row.location = Cut(location, kRowTextMax);
        MarkModified();
    } else {
        AddRow(name, location, true);
        // AddRow does not mark the page modified; SelectByLocation does, through
        // UpdateCurrentIndex, and picks the first row with this location, which may be an earlier
        // one.
        SelectByLocation(Cut(location, kRowTextMax));
    }
    return true;
}

bool CClipList::RemoveSelected()
{
    if (m_selected == kNoRow)
        return false;
    int removed = m_selected;
    // Removing row 3 selects row 2; removing row 0 selects the new row 0 through max(-1, 0).
    m_rows.erase(m_rows.begin() + removed);
    if (m_rows.empty())
        SelectRow(kNoRow);
    else
        SelectRow(std::max(removed - 1, 0));
    // With the list emptied the mark is kNoRow, so CurrentIndex becomes "<<-1>>", a key that names
    // no entry.
    UpdateCurrentIndex();
    return true;
}

bool CClipList::SwapSelectedWith(int neighbour)
{
    // MoveSelectedUp on row 0 asks for neighbour -1, which fails here.
    if (m_selected == kNoRow || neighbour < 0 || size_t(neighbour) >= m_rows.size())
        return false;
    std::swap(m_rows[size_t(m_selected)], m_rows[size_t(neighbour)]);
    // Selecting the moved entry in its new place is a selection by the user: CurrentIndex follows.
    OnRowSelected(neighbour);
    return true;
}

bool CClipList::MoveSelectedUp()
{
    return SwapSelectedWith(m_selected - 1);
}

bool CClipList::MoveSelectedDown()
{
    // The check is needed here because kNoRow + 1 is 0, a valid neighbour.
    return m_selected != kNoRow && SwapSelectedWith(m_selected + 1);
}

void CClipList::AddDroppedFile(std::string_view path)
{
    // The path is cut before the title is taken, so a long path gives a title from its cut text.
    path = Cut(path, kDroppedPathMax);
    AddRow(TitleFromPath(path), path, true);
}

void CClipList::AddDroppedFiles(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // The index the first dropped file will get, taken before any is appended.
    int firstNew = static_cast<int>(m_rows.size());
    for (const std::string& path : paths)
        AddDroppedFile(path);
    SelectRow(firstNew);
    UpdateCurrentIndex();
    MarkModified();
}

void CClipList::SetChecked(size_t row, bool checked)
{
    // An index past the end is ignored and nothing is marked modified.
    if (row >= m_rows.size())
        return;
    m_rows[row].checked = checked;
    MarkModified();
}

void CClipList::SelectRow(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size()) {
        // Nothing left to select: the mark goes with the selection, so CurrentIndex then names
        // no entry and the display starts at the first.
        m_selected = kNoRow;
        m_selectionMark = kNoRow;
        return;
    }
    m_selected = row;
    m_selectionMark = row;
}

void CClipList::SelectByLocation(std::string_view location)
{
    if (m_rows.empty())
        return;
    auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const ClipRow& row) { return row.location == location; });
    // When no row has the location, row 0 is selected.
    SelectRow(found == m_rows.end() ? 0 : static_cast<int>(found - m_rows.begin()));
    UpdateCurrentIndex();
}

void CClipList::OnRowSelected(int row)
{
    SelectRow(row);
    UpdateCurrentIndex();
}

int CClipList::CountChecked() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const ClipRow& row) { return row.checked; }));
}

void CClipList::UpdateCurrentIndex()
{
    m_currentIndex = MakeEntryKey(m_selectionMark);
    // The record must hold the new key before StoreCurrentIndex, which writes the record's value.
    m_record.m_strCurrentIndex = m_currentIndex;
    StoreCurrentIndex(m_record, m_store);
    MarkModified();
}

} // namespace qor
