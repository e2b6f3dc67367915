/*
 * Tests CDataExchange over the controls of a three-edit dialog parsed from a resource script. The
 * tests cover the message and failed control for each kind of refused number, the stop after the
 * first failure, and a text limit in both directions. The constructor's second argument, true,
 * moves text from the controls into the fields; false fills the controls.
 */
#include "saver/config/DataExchange.h"

#include "common/dialog/DialogTemplate.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::DialogControls;

// Dialog 1 holds edits 10, 11 and 12. A parse error fails the test, and at(1) throws if the dialog
// is absent.
platform::DialogTemplate EditsLayout()
{
    std::string error;
    auto dialogs = platform::ParseDialogScript("1 DIALOGEX 0, 0, 100, 50\n"
                                               "BEGIN\n"
                                               "    EDITTEXT 10, 0, 0, 10, 10\n"
                                               "    EDITTEXT 11, 0, 0, 10, 10\n"
                                               "    EDITTEXT 12, 0, 0, 10, 10\n"
                                               "END\n",
        &error);
    EXPECT_EQ(error, "");
    return dialogs.at(1);
}

// Unsigned reading refuses empty text and "-1" with the positive-integer message, and signed
// reading refuses "x". Out-of-range values get a message naming both limits. The limits are
// inclusive, so 100000 and 500 are accepted.
TEST(DataExchangeTest, MessagesNameTheFailureAndFillInTheLimits)
{
    struct Case {
        const char* text;
        bool isSigned;
        std::optional<CDataExchange::Range> range;
        const char* message; // empty: accepted
    } cases[] = {
        { "", false, CDataExchange::Range { 1, 100000 }, "Enter a positive integer." },
        { "-1", false, std::nullopt, "Enter a positive integer." },
        { "x", true, std::nullopt, "Enter an integer." },
        { "0", false, CDataExchange::Range { 1, 100000 }, "Enter an integer between 1 and 100000." },
        { "100000", false, CDataExchange::Range { 1, 100000 }, "" },
        { "501", true, CDataExchange::Range { 1, 500 }, "Enter an integer between 1 and 500." },
        { "500", true, CDataExchange::Range { 1, 500 }, "" },
    };
    platform::DialogTemplate layout = EditsLayout();
    for (const Case& c : cases) {
        DialogControls controls(layout);
        controls.SetText(11, c.text);
        CDataExchange dx(controls, true);
        // -99 lies outside every case, so any write to the field shows.
        int32_t value = -99;
        if (c.isSigned)
            dx.Integer(11, value, c.range);
        else
            dx.Unsigned(11, value, c.range);
        EXPECT_EQ(dx.FailMessage(), c.message) << c.text;
        // FailedControl is 0 when the value was accepted.
        EXPECT_EQ(dx.FailedControl(), *c.message ? 11 : 0) << c.text;
        if (*c.message) {
            EXPECT_EQ(value, -99) << "a refused value must not reach the field";
        }
    }
}

TEST(DataExchangeTest, FirstFailureStopsTheExchange)
{
    platform::DialogTemplate layout = EditsLayout();
    DialogControls controls(layout);
    controls.SetText(10, "5");
    controls.SetText(11, "bad");
    controls.SetText(12, "7");
    int32_t a = 0, b = 0, c = 0;
    CDataExchange dx(controls, true);
    dx.Integer(10, a);
    dx.Integer(11, b);
    dx.Integer(12, c);
    EXPECT_EQ(a, 5) << "fields before the failure take their new values";
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0) << "fields after the failure keep theirs";
    EXPECT_EQ(dx.FailedControl(), 11);
}

// Saving 513 characters against a limit of 512 is refused and leaves the field unchanged. Loading
// instead sets the control's character limit to 512.
TEST(DataExchangeTest, TextLongerThanItsLimitIsRefused)
{
    platform::DialogTemplate layout = EditsLayout();
    DialogControls controls(layout);
    std::string value = "old";
    controls.SetText(10, std::string(513, 'x'));
    CDataExchange dx(controls, true);
    dx.Text(10, value, 512);
    EXPECT_EQ(dx.FailMessage(), "Enter no more than 512 characters.");
    EXPECT_EQ(value, "old");

    CDataExchange load(controls, false);
    load.Text(10, value, 512);
    EXPECT_EQ(controls.State(10).maxChars, 512u) << "loading limits what the user can type";
}

} // namespace
} // namespace qor
