#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

// Wine registers its own browser for .htm files; Windows registers the user's.
TEST(HtmlHandlerTest, TheHtmFilesCommandIsAnArgumentVectorWithOnePlaceForTheAddress)
{
    std::vector<std::string> command = platform::HtmlHandlerCommand();
    ASSERT_FALSE(command.empty());
    EXPECT_NE(command[0], "%u");
    EXPECT_EQ(std::count(command.begin(), command.end(), "%u"), 1);
    for (const std::string& argument : command)
        EXPECT_EQ(argument.find("%1"), std::string::npos) << argument;
}

} // namespace
} // namespace qor
