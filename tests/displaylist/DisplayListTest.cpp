/*
 * Tests the free functions that read stored display-list text and walk CurrentIndex through it:
 * making and parsing entry keys, reading fields by key, and advancing or stepping back over
 * checked entries. List builds current-form texts from "name,location,flag" strings. The Reference
 * functions recompute the same answers by a plain search-and-rotate over the text. A seeded random
 * test then compares both on thousands of generated, sometimes truncated texts. WalkTest gives
 * walks a record and a store over fake registry and clock, so tests can check what each walk
 * writes.
 */
#include "saver/displaylist/DisplayList.h"

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <random>

namespace qor {
namespace {

using testing::FakeClock;
using testing::FakeRegistry;

// A list text from entries written "name,location,flag"; keys are numbered afresh.
std::string List(std::initializer_list<std::string_view> entries)
{
    std::string text = "QORSSL3.00|";
    int32_t number = 0;
    for (std::string_view entry : entries) {
        // Each entry needs two commas; the part after the second is written as given, so flags
        // other than 0 and 1 can be built.
        size_t a = entry.find(',');
        size_t b = entry.find(',', a + 1);
        text += MakeEntryKey(number++) + "|" + std::string(entry.substr(0, a)) + "|"
            + std::string(entry.substr(a + 1, b - a - 1)) + "|" + std::string(entry.substr(b + 1)) + "|";
    }
    return text;
}

class WalkTest : public ::testing::Test {
protected:
    std::string StoredIndex() { return store.GetProfileStringNew(false, "CurrentIndex", "(none)", ""); }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    CSettingsRecord record;
};

// EntryKeyNumber reads the first number in the key, sign included, and stops at the first
// non-digit. With no digits it gives 0, and a value too large for int32_t gives 2147483647.
TEST(EntryKeyTest, KeysAndTheirNumbers)
{
    EXPECT_EQ(MakeEntryKey(0), "<<0>>");
    EXPECT_EQ(MakeEntryKey(42), "<<42>>");
    const std::pair<std::string_view, int32_t> cases[] = {
        { "", 0 }, { "<<0>>", 0 }, { "<<17>>", 17 }, { "<<abc>>", 0 }, { "<<-3>>", -3 }, { "<<12x>>", 12 },
        { "<<>>", 0 }, { "<<99999999999>>", 2147483647 }, { "xx5yy", 5 },
    };
    for (auto [key, number] : cases)
        EXPECT_EQ(EntryKeyNumber(key), number) << key;
}

// The title drops everything up to the last backslash or slash, then everything from the last dot;
// a name without a dot stays whole.
TEST(EntryKeyTest, TitleFromPathDropsFolderAndExtension)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "C:\\Pictures\\Holiday.2019.jpg", "Holiday.2019" },
        { "/home/ann/Holiday.2019.jpg", "Holiday.2019" },
        { "page.html", "page" },
        { "C:\\noext", "noext" },
        { "", "" },
    };
    for (auto [path, title] : cases)
        EXPECT_EQ(TitleFromPath(path), title) << path;
}

// Fields come from the body rotated to start at the key: key, name, location, checked flag, then
// the following entry's key. After the last entry the rotation continues with the first, so
// "<<2>>" is followed by "<<0>>".
TEST(StoredTextTest, FieldsOfAnEntryAndItsNextKey)
{
    std::string list = List({ "News,http://a/,1", ",http://b/,0", "Pic,c:\\p.jpg,1" });
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Location), "http://b/");
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Name), "");
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Checked), "0");
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::NextKey), "<<2>>");
    EXPECT_EQ(GetEntryField(list, "<<2>>", EntryField::NextKey), "<<0>>") << "the last entry wraps round";
    // Keys that are not in the list, the empty one included, stand for the first entry.
    for (std::string_view key : { "", "<<7>>", "junk" }) {
        EXPECT_EQ(GetEntryField(list, key, EntryField::Name), "News") << key;
        EXPECT_EQ(GetEntryField(list, key, EntryField::Key), "<<0>>") << key;
    }
    // Rotating a one-entry body leaves nothing after its checked flag, so the next-key field is
    // empty.
    EXPECT_EQ(GetEntryField(List({ "One,u,1" }), "<<0>>", EntryField::NextKey), "") << "a single entry has no next";
    EXPECT_EQ(FirstEntryKey(list), "<<0>>");
    // LastEntryNumber gives the number of the last key in the text: entries 0 to 2 here, so 2.
    EXPECT_EQ(LastEntryNumber(list), 2);
}

// Texts with no entries give empty fields, no next checked key and a last entry number of -1. A
// missing trailing bar makes "b" the last field read.
TEST(StoredTextTest, EmptyAndDamagedTexts)
{
    const std::pair<std::string_view, std::string_view> locations[] = {
        { "QORSSL3.00|", "" }, { "Access Denied", "" }, { "", "" }, { "QORSSL3.00|<<0>>|a|b", "b" },
    };
    for (auto [text, location] : locations) {
        EXPECT_EQ(GetEntryField(text, "", EntryField::Location), location) << text;
        EXPECT_EQ(NextCheckedEntryKey(text, ""), "") << text;
    }
    EXPECT_EQ(FirstEntryKey("QORSSL3.00|"), "");
    EXPECT_EQ(LastEntryNumber("QORSSL3.00|"), -1);
    EXPECT_EQ(LastEntryNumber("Access Denied"), -1);
    EXPECT_EQ(LastEntryNumber(List({ "a,b,1" })), 0);
    EXPECT_EQ(GetEntryField("QORSSL3.00|<<0>>|a|b", "", EntryField::Checked), "") << "missing fields read empty";
}

TEST(StoredTextTest, AKeyInsideANameIsFoundThereFirst)
{
    // The first occurrence of the key text wins, wherever it stands: the rotation starts inside
    // the first entry's name.
    std::string list = "QORSSL3.00|<<0>>|see <<1>>|u0|0|<<1>>|b|u1|1|";
    // The rotation starts at "<<1>>" inside "see <<1>>", so the fields read "<<1>>", "u0", "0"
    // from the first entry's tail.
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Key), "<<1>>");
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Name), "u0");
    EXPECT_EQ(GetEntryField(list, "<<1>>", EntryField::Location), "0");
}

// One walk case: the entries, the starting CurrentIndex, the key after advancing and the key after
// stepping back.
struct AdvanceCase {
    std::initializer_list<std::string_view> entries;
    std::string current;
    std::string advanced;
    std::string steppedBack; // empty: stepping back returns false
};

TEST_F(WalkTest, AdvanceAndStepBackFollowTheCheckedEntries)
{
    // Advancing skips unchecked entries and wraps from the last entry to the first. With no other
    // checked entry it stays put. An unknown key such as <<7>> counts as the first entry. Stepping
    // back returns false with one entry or none checked.
    const AdvanceCase cases[] = {
        { { "a,u0,1", "b,u1,1", "c,u2,1" }, "<<2>>", "<<0>>", "<<1>>" },
        { { "a,u0,1", "b,u1,1", "c,u2,1" }, "<<0>>", "<<1>>", "<<2>>" },
        { { "a,u0,1", "b,u1,0", "c,u2,1" }, "<<0>>", "<<2>>", "<<2>>" },
        { { "a,u0,1", "b,u1,0", "c,u2,1" }, "<<2>>", "<<0>>", "<<0>>" },
        { { "a,u0,1" }, "<<0>>", "<<0>>", "" },
        { { "a,u0,0", "b,u1,0", "c,u2,0" }, "<<1>>", "<<1>>", "" },
        { { "a,u0,0", "b,u1,0", "c,u2,0" }, "<<7>>", "<<7>>", "" },
        { { "a,u0,1", "b,u1,1", "c,u2,1" }, "<<7>>", "<<1>>", "<<2>>" },
        { { "a,u0,1", "b,u1,1", "c,u2,0" }, "", "<<1>>", "<<1>>" },
        { {}, "", "", "" },
    };
    for (const AdvanceCase& c : cases) {
        std::string list = List(c.entries);
        record.m_strClipList = list;
        record.m_strCurrentIndex = c.current;
        // AdvanceCurrentEntry returns true in every case here, including an empty list and a list
        // with no checked entry.
        EXPECT_TRUE(AdvanceCurrentEntry(record, store));
        EXPECT_EQ(record.m_strCurrentIndex, c.advanced) << list << " from " << c.current;
        EXPECT_EQ(StoredIndex(), c.advanced) << "advancing stores at once";

        record.m_strCurrentIndex = c.current;
        // The "untouched" marker shows whether stepping back wrote anything: when it returns
        // false, neither the record nor the store changes.
        store.WriteProfileStringNew(false, "CurrentIndex", "untouched", "");
        EXPECT_EQ(StepBackCurrentEntry(record, store), !c.steppedBack.empty()) << list << " from " << c.current;
        EXPECT_EQ(record.m_strCurrentIndex, c.steppedBack.empty() ? c.current : c.steppedBack) << list;
        EXPECT_EQ(StoredIndex(), c.steppedBack.empty() ? "untouched" : c.steppedBack);
    }
}

// With m_bMakeSettingsCommon set, the key goes to the common location. With it clear and
// PassedTextSID set, it goes under that SID. In neither case is the default per-user value
// written.
TEST_F(WalkTest, CurrentIndexIsStoredWhereTheRecordLives)
{
    const std::string sid = "S-1-22-1-1000";
    record.m_strClipList = List({ "a,u0,1", "b,u1,1" });
    record.m_bMakeSettingsCommon = 1;
    AdvanceCurrentEntry(record, store);
    EXPECT_EQ(store.GetProfileStringNew(true, "CurrentIndex", "", ""), "<<1>>");
    EXPECT_EQ(StoredIndex(), "(none)");

    record.m_bMakeSettingsCommon = 0;
    record.PassedTextSID = sid;
    // From "<<1>>" the advance wraps to the first entry, so "<<0>>" is stored under the SID.
    AdvanceCurrentEntry(record, store);
    EXPECT_EQ(store.GetProfileStringNew(false, "CurrentIndex", "", sid), "<<0>>");
    EXPECT_EQ(StoredIndex(), "(none)");
}

TEST_F(WalkTest, StepBackEndsOnKeysFarOutsideTheList)
{
    // Key numbers out of all proportion to the list, as a hand-written remote list may hold.
    record.m_strClipList = "QORSSL3.00|<<0>>|a|u0|0|<<2000000000>>|b|u1|0|";
    // Both entries are unchecked, so the walk must end and report false rather than count through
    // about two billion numbers.
    record.m_strCurrentIndex = "<<5>>";
    EXPECT_FALSE(StepBackCurrentEntry(record, store));
    record.m_strClipList = "QORSSL3.00|<<0>>|a|u0|0|<<1000>>|b|u1|1|<<2000000000>>|c|u2|0|";
    // From <<5>> the walk finds nothing below it, wraps to <<2000000000>>, which is unchecked, and
    // stops at the checked <<1000>>.
    EXPECT_TRUE(StepBackCurrentEntry(record, store));
    EXPECT_EQ(record.m_strCurrentIndex, "<<1000>>");
    // A negative key counts as the first entry, so stepping back wraps to the end and again lands
    // on <<1000>>.
    record.m_strCurrentIndex = "<<-4>>";
    EXPECT_TRUE(StepBackCurrentEntry(record, store));
    EXPECT_EQ(record.m_strCurrentIndex, "<<1000>>");
}

// The walk as first written: one search and one rotated copy per step. The fast walk must give
// the same answers on any text, damaged or not.
std::string ReferenceField(std::string_view clip, std::string_view key, int field)
{
    size_t bar = clip.find('|');
    std::string body = bar == std::string_view::npos ? "" : std::string(clip.substr(bar + 1));
    if (body.empty())
        return {};
    // An empty key matches at the start, and a key not found is also read from the start of the
    // body.
    size_t at = body.find(key);
    if (at == std::string::npos)
        at = 0;
    std::string rotated = body.substr(at) + body.substr(0, at);
    std::string value;
    for (int i = 0; i <= field; ++i) {
        size_t end = rotated.find('|');
        value = rotated.substr(0, end);
        rotated = end == std::string::npos ? "" : rotated.substr(end + 1);
    }
    return value;
}

std::string ReferenceNext(std::string_view clip, const std::string& start)
{
    size_t bar = clip.find('|');
    std::string_view body = bar == std::string_view::npos ? "" : clip.substr(bar + 1);
    // One entry takes four bars, so at most that many next keys are visited, and at least one.
    // Example: 3 unchecked entries, start <<1>>: visits <<2>>, <<0>>, then <<1>>, which equals
    // start and is returned.
    size_t entries = std::max<size_t>(1, size_t(std::count(body.begin(), body.end(), '|')) / 4);
    std::string key = start;
    for (size_t visit = 0; visit < entries; ++visit) {
        key = ReferenceField(clip, key, 4);
        if (key.empty())
            return {};
        if (ReferenceField(clip, key, 3) == "1" || key == start)
            return key;
    }
    return start;
}

std::string ReferenceStepBack(std::string_view clip, const std::string& current)
{
    int32_t last = LastEntryNumber(clip);
    int32_t n = EntryKeyNumber(current);
    // Keys below 0 or above the last entry number count as the first entry, as in the fast walk.
    if (n < 0 || n > last)
        n = 0;
    int32_t i = n;
    for (int guard = 0; guard < 1000; ++guard) {
        if (i == 0) {
            i = last;
            // A last number of 0 or less means no entry lies before the first, so there is nothing
            // to step back to.
            if (last <= 0)
                return {};
        } else {
            --i;
        }
        if (ReferenceField(clip, MakeEntryKey(i), 3) == "1")
            return MakeEntryKey(i);
        if (i == n)
            return {};
    }
    // The guard limits the walk to 1000 steps so an endless walk fails the test instead of hanging
    // it.
    ADD_FAILURE() << "reference walk did not end";
    return {};
}

TEST_F(WalkTest, FastWalkAgreesWithAPlainSearchOnRandomTexts)
{
    // A fixed seed keeps every run on the same texts.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Key-like pieces placed in names create the false matches the fast walk must reproduce.
    const std::string pieces[] = { "<<", ">>", "|", "0", "1", "2", "3", "<<1>>", "<<2>>", "<<10>>", "x", "<<01>>" };
    for (int round = 0; round < 3000; ++round) {
        std::string clip = "QORSSL3.00|";
        int entries = pick(6);
        for (int e = 0; e < entries; ++e) {
            // One key in eight gets a random number, which makes duplicates, gaps and out-of-order
            // keys.
            std::string key = pick(8) == 0 ? MakeEntryKey(pick(12)) : MakeEntryKey(e);
            std::string name;
            for (int k = pick(3); k > 0; --k)
                name += pieces[pick(std::size(pieces))];
            clip += key + "|" + name + "|u" + std::to_string(e) + "|" + (pick(3) ? "1" : "0") + "|";
        }
        if (pick(5) == 0)
            clip.resize(clip.size() - size_t(pick(int(clip.size()) - 10)));
        // Start keys cover empty, <<-1>>, and numbers up to <<6>>, beyond any entry the generator
        // makes.
        std::string start = pick(4) == 0 ? "" : MakeEntryKey(pick(8) - 1);

        EXPECT_EQ(NextCheckedEntryKey(clip, start), ReferenceNext(clip, start)) << clip << " from " << start;
        record.m_strClipList = clip;
        record.m_strCurrentIndex = start;
        std::string back = ReferenceStepBack(clip, start);
        EXPECT_EQ(StepBackCurrentEntry(record, store), !back.empty()) << clip << " from " << start;
        EXPECT_EQ(record.m_strCurrentIndex, back.empty() ? start : back) << clip << " from " << start;
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ(GetEntryField(clip, start, EntryField(field)), ReferenceField(clip, start, field)) << clip;
    }
}

} // namespace
} // namespace qor
