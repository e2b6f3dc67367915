/*
 * Checks that WebKitBrowser::AddressForLocation passes locations that already carry a scheme
 * through unchanged. It turns local paths into file addresses under the directory's own file
 * address, with a space written as %20.
 */
#include "platform/linux/gui/WebKitBrowser.h"

#include "platform/ProgramFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor::platform {
namespace {

TEST(BrowserAddressTest, LocationsBecomeAddressesTheEngineTakes)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qorvane address test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "page one.html") << "<html></html>";
    // Both files exist on disk, so the cases can contrast a '?' inside an existing file name,
    // written as %3F, with a '?' after one, which stays as a query.
    std::ofstream(dir / "odd?name.html") << "<html></html>";
    const std::string base = FileUrlFromPath(dir.string());

    struct Case {
        std::string location;
        std::string address;
    };
    const Case cases[] = {
        { "http://127.0.0.1/a b.html?x=1", "http://127.0.0.1/a b.html?x=1" },
        { "file:///tmp/x.html", "file:///tmp/x.html" },
        { "about:blank", "about:blank" },
        { (dir / "page one.html").string(), base + "/page%20one.html" },
        { (dir / "page one.html").string() + "?3F2A", base + "/page%20one.html?3F2A" },
        { (dir / "odd?name.html").string(), base + "/odd%3Fname.html" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebKitBrowser::AddressForLocation(c.location), c.address) << c.location;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qor::platform
