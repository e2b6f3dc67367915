#include "common/trace/TraceRedaction.h"

#include "common/trace/DebugLog.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(TraceRedactionTest, PasswordsAndStoredFormsBecomeStars)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        { "Calling UpdateTextFile -> http://joe:s3cret@example.com/x@y", "Calling UpdateTextFile -> http://***@example.com/x@y" },
        { "https://a:b:c@d@host:81", "https://***@host:81" },
        { "http://joe:pa/ss@host/list.qor", "http://***@host/list.qor" },
        { "http://joe:p?a#ss@host/", "http://***@host/" },
        { "x|RemoteUpdateURL|ftp://u:p@h/|ClipList|", "x|RemoteUpdateURL|ftp://***@h/|ClipList|" },
        { "two http://a:1@h/ and https://b:2@k/", "two http://***@h/ and https://***@k/" },
        { "|SetPassword|0123456789ABCDEF|ScrollStep|5|", "|SetPassword|***|ScrollStep|5|" },
        { "\"SetPassword\"=\"0123456789ABCDEF\"", "\"SetPassword\"=\"***\"" },
        { "ConfigPasswordKey = 547A6B39526D7700", "ConfigPasswordKey = ***" },
        { "\"DownloadManagerSecret\"=\"tok:en\"", "\"DownloadManagerSecret\"=\"***\"" },
        { "DownloadManagerSecret|tok3n|DownloadManagerPort|6800|", "DownloadManagerSecret|***|DownloadManagerPort|6800|" },
        // Nothing secret: left as it is.
        { "http://example.com/a@b", "http://example.com/a@b" },
        { "http://127.0.0.1:8080/list.qor", "http://127.0.0.1:8080/list.qor" },
        { "/srv/list.qor", "/srv/list.qor" },
        { "|SetPassword||RequirePassword|1|", "|SetPassword||RequirePassword|1|" },
        { "OnTimer nIDEvent = 6", "OnTimer nIDEvent = 6" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactSecrets(c.text), c.shown) << c.text;
}

TEST(TraceRedactionTest, EveryTraceLineIsRedacted)
{
    ::testing::internal::CaptureStderr();
    DebugLog("OnTXTReadFileCompleted wParam = %i lParam = %i Message - %s", 90, 0,
        "QOR-CFG-400-START|RemoteUpdateURL|http://joe:pa/ss@h/c.txt|SetPassword|0123456789ABCDEF|");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "{QOR} - OnTXTReadFileCompleted wParam = 90 lParam = 0 Message - "
        "QOR-CFG-400-START|RemoteUpdateURL|http://***@h/c.txt|SetPassword|***|\n");
}

} // namespace
} // namespace qor
