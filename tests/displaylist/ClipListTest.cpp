/*
 * Exercises CClipList, the editable row model of the display list, over a CSettingsRecord and a
 * CRegistryStore backed by a fake registry and clock. Each test loads rows from stored list text
 * with FillFromText or AppendFromText. It then drives selection, moving, removal, drops or the
 * entry dialog, and checks the rows through Shown, the record's text fields and the CurrentIndex
 * value the list writes to the store. ScriptedDialog replaces the interactive entry dialog, so
 * edits and cancels run without a window.
 */
#include "saver/displaylist/ClipList.h"

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using testing::FakeClock;
using testing::FakeRegistry;

// Rows written "name,location,1" for easy comparison.
std::vector<std::string> Shown(const CClipList& list)
{
    std::vector<std::string> rows;
    for (const ClipRow& row : list.Rows())
        rows.push_back(row.name + "," + row.location + "," + (row.checked ? "1" : "0"));
    return rows;
}

using Rows = std::vector<std::string>;

class ClipListTest : public ::testing::Test {
protected:
    // The "(none)" default shows when CurrentIndex was never written, so tests can tell an
    // unwritten value from one the list stored as empty.
    std::string StoredIndex() { return store.GetProfileStringNew(false, "CurrentIndex", "(none)", ""); }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    CSettingsRecord record;
    // Declared after record and store, so both references the list takes already exist when it is
    // constructed.
    CClipList list { record, store };
};

// Run records what the dialog was shown and, only when m_ok is set, overwrites name and location
// with the scripted values; returning m_ok lets false act as a cancel that leaves both untouched.
class ScriptedDialog final : public EntryDialog {
public:
    ScriptedDialog(bool ok, std::string name, std::string location)
        : m_ok(ok)
        , m_name(std::move(name))
        , m_location(std::move(location))
    {
    }
    bool Run(std::string& name, std::string& location) override
    {
        shownName = name;
        shownLocation = location;
        if (m_ok) {
            name = m_name;
            location = m_location;
        }
        return m_ok;
    }
    std::string shownName, shownLocation;

private:
    bool m_ok;
    std::string m_name, m_location;
};

TEST_F(ClipListTest, ReadersTakeTheFormsTheirHeadersAllow)
{
    struct Case {
        std::string text;
        Rows filled;
        Rows appended;
    };
    // Each case gives the rows FillFromText keeps from a fresh list and the rows AppendFromText
    // adds to one. Only the exact text "1" checks a row, so "yes" and "1 " read as unchecked.
    // Fields cut off at the end read as empty and unchecked. The "QORSSL2.00" header is refused by
    // FillFromText but taken by AppendFromText.
    const Case cases[] = {
        { "QORSSL3.00|<<0>>|News|http://n/|1|<<1>>||c:\\a.jpg|0|", { "News,http://n/,1", ",c:\\a.jpg,0" },
            { "News,http://n/,1", ",c:\\a.jpg,0" } },
        { "QORSSL1.00|Home|http://h/|1|", { "Home,http://h/,1" }, { "Home,http://h/,1" } },
        { "QORSSL2.00|Home|http://h/|1|", {}, { "Home,http://h/,1" } },
        { "Access Denied", {}, {} },
        { "QORSSL3.00|", {}, {} },
        { "QORSSL3.00|<<0>>|a|u|yes|<<1>>|b|v|1 |<<2>>|c|w|1|", { "a,u,0", "b,v,0", "c,w,1" },
            { "a,u,0", "b,v,0", "c,w,1" } },
        { "QORSSL3.00|<<0>>|a|u", { "a,u,0" }, { "a,u,0" } },
        { "QORSSL3.00|<<0>>|a", { "a,,0" }, { "a,,0" } },
    };
    for (const Case& c : cases) {
        CClipList filled(record, store);
        filled.FillFromText(c.text);
        EXPECT_EQ(Shown(filled), c.filled) << c.text;
        CClipList appended(record, store);
        // AppendFromText reports true for every case in the table, even when it takes no rows, as
        // with "Access Denied".
        EXPECT_TRUE(appended.AppendFromText(c.text));
        EXPECT_EQ(Shown(appended), c.appended) << c.text;
    }
}

// With no rows, BuildText writes the bare header. The second FillFromText keeps the row from the
// first, and BuildText numbers keys from <<0>> in row order, so the stored <<5>> comes back as
// <<1>>.
TEST_F(ClipListTest, BuildTextWritesTheCurrentFormWithFreshKeys)
{
    list.BuildText();
    EXPECT_EQ(record.m_strClipList, "QORSSL3.00|");

    list.FillFromText("QORSSL1.00|Home|http://h/|1|");
    list.FillFromText("QORSSL3.00|<<5>>|x|y|0|");
    list.BuildText();
    EXPECT_EQ(record.m_strClipList, "QORSSL3.00|<<0>>|Home|http://h/|1|<<1>>|x|y|0|");
}

// A 600-character name is held as 511 characters in the row, and BuildText writes only 254
// characters of each of the two fields.
TEST_F(ClipListTest, TextLimitsOfRowsAndOfTheStoredList)
{
    std::string longName(600, 'n');
    std::string longLocation(600, 'l');
    list.FillFromText("QORSSL3.00|<<0>>|" + longName + "|" + longLocation + "|1|");
    EXPECT_EQ(list.Rows()[0].name.size(), 511u);
    list.BuildText();
    EXPECT_EQ(record.m_strClipList, "QORSSL3.00|<<0>>|" + std::string(254, 'n') + "|" + std::string(254, 'l') + "|1|");
}

// AppendFromText makes no duplicate check, so the same entry is added once per call.
TEST_F(ClipListTest, AppendingTheSameTextTwiceDoublesIt)
{
    std::string text = "QORSSL3.00|<<0>>|a|u|1|";
    list.AppendFromText(text);
    list.AppendFromText(text);
    EXPECT_EQ(Shown(list), (Rows { "a,u,1", "a,u,1" }));
}

// Removing row 2 of three selects row 1 and stores "<<1>>". Removing row 0 keeps the selection at
// 0, now the former row 1. Removing the only row leaves kNoRow.
TEST_F(ClipListTest, RemovingSelectsTheRowBeforeAndFollowsWithCurrentIndex)
{
    list.FillFromText("QORSSL3.00|<<0>>|a|u0|1|<<1>>|b|u1|1|<<2>>|c|u2|1|");
    // RemoveSelected returns false and changes nothing while no row is selected.
    EXPECT_FALSE(list.RemoveSelected()) << "nothing selected";
    list.OnRowSelected(2);
    EXPECT_TRUE(list.RemoveSelected());
    EXPECT_EQ(Shown(list), (Rows { "a,u0,1", "b,u1,1" }));
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(StoredIndex(), "<<1>>");

    list.OnRowSelected(0);
    EXPECT_TRUE(list.RemoveSelected());
    EXPECT_EQ(list.Selected(), 0) << "the new first row";
    EXPECT_EQ(Shown(list), (Rows { "b,u1,1" }));

    EXPECT_TRUE(list.RemoveSelected());
    EXPECT_EQ(list.Selected(), CClipList::kNoRow);
    EXPECT_EQ(record.m_strCurrentIndex, "<<-1>>") << "a key that names no entry: the display starts at the first";
    EXPECT_EQ(StoredIndex(), "<<-1>>");
    EXPECT_TRUE(list.TakeModified());
}

// Moving needs a selected row and a neighbour in that direction; the first row cannot move up and
// the last cannot move down.
TEST_F(ClipListTest, MovingSwapsWithTheNeighbourAndKeepsTheEntrySelected)
{
    list.FillFromText("QORSSL3.00|<<0>>|a|u0|1|<<1>>|b|u1|0|<<2>>|c|u2|1|");
    EXPECT_FALSE(list.MoveSelectedUp());
    EXPECT_FALSE(list.MoveSelectedDown());
    list.SelectRow(0);
    EXPECT_FALSE(list.MoveSelectedUp());
    EXPECT_TRUE(list.MoveSelectedDown());
    EXPECT_EQ(Shown(list), (Rows { "b,u1,0", "a,u0,1", "c,u2,1" }));
    EXPECT_EQ(list.Selected(), 1);
    // The entry a moves from row 0 to row 1, so the stored key becomes "<<1>>" because keys follow
    // row positions.
    EXPECT_EQ(StoredIndex(), "<<1>>") << "CurrentIndex follows the moved entry";
    EXPECT_TRUE(list.TakeModified());
    list.SelectRow(2);
    EXPECT_FALSE(list.MoveSelectedDown());
    EXPECT_TRUE(list.MoveSelectedUp());
    EXPECT_EQ(Shown(list), (Rows { "b,u1,0", "c,u2,1", "a,u0,1" }));
    EXPECT_EQ(list.Selected(), 1);
}

// A dropped file's title is its file name without folder and last extension. Each dropped row is
// checked, and the first dropped row becomes the selection.
TEST_F(ClipListTest, DroppedFilesAppendCheckedRowsAndSelectTheFirst)
{
    list.FillFromText("QORSSL3.00|<<0>>|a|u0|1|");
    list.AddDroppedFiles({ "C:\\Pictures\\Holiday.2019.jpg", "/home/ann/page.html" });
    EXPECT_EQ(Shown(list), (Rows { "a,u0,1", "Holiday.2019,C:\\Pictures\\Holiday.2019.jpg,1",
                               "page,/home/ann/page.html,1" }));
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(StoredIndex(), "<<1>>");
    EXPECT_TRUE(list.TakeModified());
    // TakeModified clears the flag as it reports it, so a second call without a change returns
    // false.
    EXPECT_FALSE(list.TakeModified());

    list.AddDroppedFile(std::string(300, 'p'));
    // A 300-character path is kept as 259 characters in the row's location.
    EXPECT_EQ(list.Rows().back().location.size(), 259u);
}

// AddOrEditEntry(true, …) edits the selected row and fails with none selected;
// AddOrEditEntry(false, …) appends a checked row.
TEST_F(ClipListTest, EntryDialogEditsTheSelectionOrAppends)
{
    list.FillFromText("QORSSL3.00|<<0>>|a|u0|0|<<1>>|b|u1|1|");
    ScriptedDialog edit(true, "A", "U0");
    EXPECT_FALSE(list.AddOrEditEntry(true, edit)) << "nothing selected to edit";
    list.SelectRow(0);
    EXPECT_TRUE(list.AddOrEditEntry(true, edit));
    EXPECT_EQ(edit.shownName, "a");
    EXPECT_EQ(Shown(list)[0], "A,U0,0") << "editing keeps the check box";

    ScriptedDialog cancelled(false, "x", "y");
    EXPECT_FALSE(list.AddOrEditEntry(false, cancelled));
    EXPECT_EQ(list.RowCount(), 2u);

    ScriptedDialog add(true, "New", "u1");
    EXPECT_TRUE(list.AddOrEditEntry(false, add));
    // When adding, the dialog opens with empty fields rather than the selected row's values.
    EXPECT_EQ(add.shownLocation, "");
    EXPECT_EQ(Shown(list).back(), "New,u1,1");
    // The new row sits at index 2. SelectByLocation picks the first row whose location is "u1",
    // which is row 1.
    EXPECT_EQ(list.Selected(), 1) << "selected by location: the first row that has it";
    EXPECT_EQ(StoredIndex(), "<<1>>");
}

// SelectByLocation on an empty list neither selects nor stores anything. An unknown location falls
// back to row 0, whose key is "<<0>>".
TEST_F(ClipListTest, SelectionByLocationAndCheckedCount)
{
    list.SelectByLocation("u1");
    EXPECT_EQ(StoredIndex(), "(none)") << "an empty list selects nothing";
    list.FillFromText("QORSSL3.00|<<0>>|a|u0|0|<<1>>|b|u1|1|<<2>>|c|u2|1|");
    list.SelectByLocation("u2");
    EXPECT_EQ(list.Selected(), 2);
    list.SelectByLocation("nowhere");
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.CurrentIndex(), "<<0>>");
    EXPECT_EQ(list.CountChecked(), 2);
    list.SetChecked(0, true);
    EXPECT_EQ(list.CountChecked(), 3);
}

} // namespace
} // namespace qor
