/*
 * Tests the download status shown in the marquee. It covers formatting of single records and of
 * whole lists, the poller that queries a download manager link on a fixed tick cycle, and the port
 * setting read from the store. FakeLink lets a test decide when a query finishes: StartQuery marks
 * it running, Finish stores the prepared records, and TakeRecords hands them out once. The poller
 * tests count ticks to show when a query starts, that a running query is not started twice, and
 * that pollers share one query in flight.
 */
#include "saver/marquee/DownloadStatusPoller.h"

#include "platform/DownloadManagerLink.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Fields end at bars. The first and third are shown with a space between them, and a record after
// the first gets ' / ' in front. An unterminated field counts as empty, so 'a|b|c' shows 'a '.
TEST(DownloadRecord, ShowsTheFirstAndThirdFields)
{
    struct Case {
        const char* record;
        bool first;
        const char* shown;
    } const cases[] = {
        { "a|b|c|d", true, "a c" },
        { "a|b|c|d", false, " / a c" },
        { "abc", true, " " },        // no bar: an empty pair
        { "a|b|c", true, "a " },     // the third field lacks its closing bar
        { "|||", true, " " },
        { "name.iso|1000|42%|0|", true, "name.iso 42%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDownloadRecord(c.record, c.first), c.shown) << c.record;
}

TEST(DownloadStatus, ListsTheRecordsOrNoFiles)
{
    // An empty list gives the fixed no-files text. Records follow the prefix, joined by the
    // separator FormatDownloadRecord adds to each record after the first.
    EXPECT_EQ(FormatDownloadStatus({}), "GetRight: No Files");
    EXPECT_EQ(FormatDownloadStatus({ "a|b|c|d", "e|f|g|h" }), "GetRight: a c / e g");
}

// A download manager link whose queries the test finishes.
class FakeLink final : public platform::DownloadManagerLink {
public:
    void StartQuery() override
    {
        // started counts queries; running stays true until Finish, which answerAtOnce calls at
        // once.
        ++started;
        running = true;
        if (answerAtOnce)
            Finish();
    }
    std::optional<std::vector<std::string>> TakeRecords() override
    {
        // Nothing is returned while a query runs or once the result has been taken.
        if (running || !result)
            return std::nullopt;
        // exchange empties result, so each finished query's records are taken once.
        return std::exchange(result, std::nullopt);
    }
    void Finish()
    {
        running = false;
        result = records;
    }

    bool answerAtOnce = true;
    bool running = false;
    int started = 0;
    std::vector<std::string> records;
    std::optional<std::vector<std::string>> result;
};

// Returns the 1-based tick at which Status first differs from its value before the call, or -1 if
// it stays the same for limit ticks.
int TicksUntilChange(CDownloadStatusPoller& poller, int limit)
{
    const std::string before = poller.Status();
    for (int i = 1; i <= limit; ++i) {
        poller.OnMarqueeTick();
        if (poller.Status() != before)
            return i;
    }
    return -1;
}

TEST(DownloadStatusPoller, AsksOnEveryThirtyFirstTick)
{
    FakeLink link;
    CDownloadStatusPoller poller(&link);
    // Thirty ticks pass without a query. The 31st starts one, and with an immediate answer of no
    // records, the status appears on that same tick.
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(poller.OnMarqueeTick());
    EXPECT_EQ(link.started, 0);
    EXPECT_EQ(poller.Status(), "");
    EXPECT_TRUE(poller.OnMarqueeTick()) << "the status grew: the band is cleared";
    EXPECT_EQ(link.started, 1);
    EXPECT_EQ(poller.Status(), "GetRight: No Files");

    link.records = { "x.iso|1|10%|0|" };
    // The next query comes 31 ticks later, on the 62nd tick overall.
    EXPECT_EQ(TicksUntilChange(poller, 40), 31);
    EXPECT_EQ(poller.Status(), "GetRight: x.iso 10%");
    link.records = { "y.iso|1|20%|0|" };
    for (int i = 0; i < 30; ++i)
        poller.OnMarqueeTick();
    // OnMarqueeTick reports true only when the status changes length, and the 10% and 20% lines
    // are equally long.
    EXPECT_FALSE(poller.OnMarqueeTick()) << "same length: no clearing";
    EXPECT_EQ(poller.Status(), "GetRight: y.iso 20%");
}

TEST(DownloadStatusPoller, WithoutALinkReadsNoFiles)
{
    // A null link still gives the no-files status on the 31st tick.
    CDownloadStatusPoller poller(nullptr);
    EXPECT_EQ(TicksUntilChange(poller, 40), 31);
    EXPECT_EQ(poller.Status(), "GetRight: No Files");
}

TEST(DownloadStatusPoller, ASlowManagerNeverHoldsTheTickAndIsNotAskedTwice)
{
    FakeLink link;
    link.answerAtOnce = false;
    link.records = { "big.iso|1|5%|0|" };
    CDownloadStatusPoller poller(&link);
    // The only query stays running for all 100 ticks, so the status stays empty and Busy stays
    // true.
    for (int i = 0; i < 100; ++i)
        poller.OnMarqueeTick();
    EXPECT_EQ(link.started, 1) << "a query under way is not started again";
    EXPECT_TRUE(poller.Busy());
    EXPECT_EQ(poller.Status(), "");
    link.Finish();
    // The first tick after Finish takes the records and reports the change.
    EXPECT_TRUE(poller.OnMarqueeTick());
    EXPECT_EQ(poller.Status(), "GetRight: big.iso 5%");
    EXPECT_FALSE(poller.Busy());
}

TEST(DownloadStatusPoller, AnotherWindowsQueryShowsAsterisks)
{
    FakeLink slow;
    slow.answerAtOnce = false;
    FakeLink quick;
    {
        CDownloadStatusPoller first(&slow);
        CDownloadStatusPoller second(&quick);
        // While first's query is left running, second reaches its 31st tick. It shows fifteen
        // asterisks instead of starting a query of its own.
        for (int i = 0; i < 31; ++i)
            first.OnMarqueeTick();
        for (int i = 0; i < 31; ++i)
            second.OnMarqueeTick();
        EXPECT_EQ(second.Status(), "***************");
        EXPECT_EQ(quick.started, 0);

        slow.Finish();
        // This tick takes first's result and frees the shared query, so second's next cycle asks
        // quick, which answers with no records.
        first.OnMarqueeTick();
        for (int i = 0; i < 31; ++i)
            second.OnMarqueeTick();
        EXPECT_EQ(second.Status(), "GetRight: No Files");

        for (int i = 0; i < 30; ++i)
            first.OnMarqueeTick(); // the first window starts another query and closes with it
        // first goes out of scope at the block's end while still busy.
        EXPECT_TRUE(first.Busy());
    }
    // A poller made after that can still query, so destroying a busy poller releases the shared
    // query.
    CDownloadStatusPoller third(&quick);
    for (int i = 0; i < 31; ++i)
        third.OnMarqueeTick();
    EXPECT_EQ(third.Status(), "GetRight: No Files") << "a closed window's query does not block the others";
}

TEST(DownloadManagerPort, IsTheSettingStoredBesideTheOthersAndAlwaysAPort)
{
    testing::FakeRegistry registry;
    testing::FakeClock clock;
    CRegistryStore store(registry, clock);
    CSettingsRecord settings;
    settings.LoadSettings(store);
    // With nothing stored the port is 6800.
    EXPECT_EQ(DownloadManagerPort(settings), 6800);
    // What users stored before the port was a setting is read as the setting.
    store.WriteProfileIntNew(false, "DownloadManagerPort", 7010, "");
    settings.LoadSettings(store);
    EXPECT_EQ(DownloadManagerPort(settings), 7010);
    // A hand-edited store outside the port range falls back to the manager's default.
    for (int32_t stored : { 70000, 0, -1 }) {
        store.WriteProfileIntNew(false, "DownloadManagerPort", stored, "");
        settings.LoadSettings(store);
        EXPECT_EQ(DownloadManagerPort(settings), 6800) << stored;
    }
    // Both values are written with the first argument true. MakeSettingsCommon and the port of
    // 6900 are then read in place of the user's value, which the loop left at -1.
    store.WriteProfileIntNew(true, "MakeSettingsCommon", 1, "");
    store.WriteProfileIntNew(true, "DownloadManagerPort", 6900, "");
    settings.LoadSettings(store);
    EXPECT_EQ(DownloadManagerPort(settings), 6900);
}

} // namespace
} // namespace qor
