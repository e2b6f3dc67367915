#include "common/trace/DebugLog.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(DebugLogTest, PrefixesTheFormattedMessage)
{
    ::testing::internal::CaptureStderr();
    DebugLog("OnTimer nIDEvent = %i", 6);
    DebugLog("\tvalue %s %x %lu", "text", 255u, 42ul);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "{QOR} - OnTimer nIDEvent = 6\n{QOR} - \tvalue text ff 42\n");
}

TEST(DebugLogTest, SizesAndLongLongsFormatAsTheCStandardSaysOnEverySystem)
{
    ::testing::internal::CaptureStderr();
    DebugLog("received %zu of %lld bytes, %llu left", size_t(4000000000u), -9000000000LL, 18446744073709551615ULL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "{QOR} - received 4000000000 of -9000000000 bytes, 18446744073709551615 left\n");
}

TEST(DebugLogTest, LongMessagesArePassedWhole)
{
    std::string address = "http://127.0.0.1/" + std::string(3000, 'a');
    ::testing::internal::CaptureStderr();
    DebugLog("LaunchWMIBrowser strURL -> %s", address.c_str());
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "{QOR} - LaunchWMIBrowser strURL -> " + address + "\n");
}

TEST(DebugLogTest, AFormatEndingInALineEndGetsNoSecond)
{
    ::testing::internal::CaptureStderr();
    DebugLog("done\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "{QOR} - done\n");
}

} // namespace
} // namespace qor
