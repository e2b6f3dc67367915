#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

// The link to an outside download manager that reports its active downloads. A query runs in the
// background so the caller's thread never waits on the manager; it gives up after the link's time
// limit (500 ms), keeping the records read by then.
class DownloadManagerLink {
public:
    virtual ~DownloadManagerLink() = default;

    // Starts reading the records; does nothing while a query is under way.
    virtual void StartQuery() = 0;

    // Once the query has finished: its records, taken once. Record n is the nth active download as
    // "|"-separated fields: the file name, its size in bytes, the percentage done ("42%") and the
    // speed in bytes per second. None when the manager is not running or did not answer in time.
    // Nothing while the query is under way or when none was started.
    virtual std::optional<std::vector<std::string>> TakeRecords() = 0;
};

} // namespace qor::platform
