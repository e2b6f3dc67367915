#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// One row of the display list as the configuration sheet edits it.
struct ClipRow {
    std::string name;     // column 0, "Page/Image Name"
    std::string location; // column 1, "Page/Image Location"
    bool checked = false; // the row's check box: the entry takes part in the cycle
};

// Asks the user for an entry's name and location (the entry dialog of the Display List page).
class EntryDialog {
public:
    virtual ~EntryDialog() = default;
    // Shows the dialog filled with `name` and `location`; true on OK, with both updated.
    virtual bool Run(std::string& name, std::string& location) = 0;
};

// The rows of the Display List page and everything done to them, apart from drawing: the
// configuration sheet's list view shows Rows() and the selection, and forwards the user's
// actions to the operations below. At most one row is selected.
//
// Each text put into a row is cut to kRowTextMax characters. Operations that "mark the page
// modified" set a flag that the page reads with TakeModified().
class CClipList {
public:
    static constexpr size_t kRowTextMax = 511;
    static constexpr size_t kStoredFieldMax = 254; // of a name or location written by BuildText
    static constexpr size_t kDroppedPathMax = 259;
    static constexpr int kNoRow = -1;

    // `record` is the settings record whose ClipList BuildText writes and whose CurrentIndex
    // follows the selection; `store` stores CurrentIndex at once.
    CClipList(CSettingsRecord& record, CRegistryStore& store);

    const std::vector<ClipRow>& Rows() const { return m_rows; }
    size_t RowCount() const { return m_rows.size(); }
    // The selected row, or kNoRow.
    int Selected() const { return m_selected; }
    // The page's working CurrentIndex, as UpdateCurrentIndex last set it.
    const std::string& CurrentIndex() const { return m_currentIndex; }
    // True when something marked the page modified since the last call.
    bool TakeModified();

    // Adds rows for the entries of a stored list text after the existing rows. Texts of the
    // older form ("QORSSL1.00|" and name|location|flag| per entry) are read too; any other
    // header adds nothing.
    void FillFromText(std::string_view text);
    // The rows as a list text in the current form, keys numbered afresh.
    std::string TextOfRows() const;
    // Stores TextOfRows() in the record's ClipList.
    void BuildText();
    // Appends the entries of a playlist text; every header but "QORSSL3.00" is read as the older
    // form. Always true.
    bool AppendFromText(std::string_view text);
    void DeleteAllRows();

    // Edits the selected row (false with nothing selected) or appends a new checked row and
    // selects it, through the entry dialog. True when the dialog returned OK.
    bool AddOrEditEntry(bool edit, EntryDialog& dialog);
    // Deletes the selected row and selects the one before it (or the new first row). False with
    // nothing selected.
    bool RemoveSelected();
    // Swap the selected row with its neighbour; the moved entry stays selected and CurrentIndex
    // follows it. False when there is no selection or no neighbour that way.
    bool MoveSelectedUp();
    bool MoveSelectedDown();
    // Appends a checked row for a dropped file, named by its title.
    void AddDroppedFile(std::string_view path);
    // A whole drop: every file appended in order, then the first new row selected.
    void AddDroppedFiles(const std::vector<std::string>& paths);
    // Sets the check box of a row (the user clicked it).
    void SetChecked(size_t row, bool checked);

    // Selects one row (kNoRow or an index past the end clears the selection).
    void SelectRow(int row);
    // Selects the first row with this exact location, or row 0 when none has it, then
    // UpdateCurrentIndex. Does nothing on an empty list.
    void SelectByLocation(std::string_view location);
    // The user selected a row: it becomes the selection and CurrentIndex follows it.
    void OnRowSelected(int row);
    int CountChecked() const;
    // CurrentIndex becomes the key of the selection mark, in the page, in the record and at once
    // in the registry.
    void UpdateCurrentIndex();

private:
    void AddRow(std::string_view name, std::string_view location, bool checked);
    bool SwapSelectedWith(int neighbour);
    void MarkModified() { m_modified = true; }

    CSettingsRecord& m_record;
    CRegistryStore& m_store;
    std::vector<ClipRow> m_rows;
    int m_selected = kNoRow;
    int m_selectionMark = kNoRow; // the row keyboard and CurrentIndex follow; kept when the selection clears
    std::string m_currentIndex;
    bool m_modified = false;
};

} // namespace qor
