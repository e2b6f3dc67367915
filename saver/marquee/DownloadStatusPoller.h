#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {
class DownloadManagerLink;
}

namespace qor {

struct CSettingsRecord;

// The status line for the records of one query: "GetRight: " and each record, or "No Files".
std::string FormatDownloadStatus(const std::vector<std::string>& records);

// The download manager's port on this machine: DownloadManagerPort, or 6800 (the manager's own
// default, and the setting's) when a hand-edited store holds something that is not a port.
constexpr uint16_t kDefaultDownloadManagerPort = 6800;
uint16_t DownloadManagerPort(const CSettingsRecord& settings);

// Keeps the band's download status: queries the download manager on every 31st marquee tick, never
// twice at once in one window, and shows asterisks while another window's query is under way.
class CDownloadStatusPoller {
public:
    // `link` may be null (the link could not be opened): every poll then reads "No Files".
    explicit CDownloadStatusPoller(platform::DownloadManagerLink* link);
    ~CDownloadStatusPoller();
    CDownloadStatusPoller(const CDownloadStatusPoller&) = delete;
    CDownloadStatusPoller& operator=(const CDownloadStatusPoller&) = delete;

    // One marquee tick of a window whose band shows the status. True when the status changed
    // length, so the band must be cleared.
    bool OnMarqueeTick();

    const std::string& Status() const { return m_strDownloadStatus; }
    bool Busy() const { return m_bDownloadPollBusy; }

    static constexpr std::string_view kOtherQueryUnderWay = "***************";

private:
    bool SetStatus(std::string status);
    bool Finish(const std::vector<std::string>& records);

    platform::DownloadManagerLink* m_link;
    std::string m_strDownloadStatus;
    std::string m_strDownloadStatusPrev;
    int32_t m_nDownloadPollCount = 0;
    bool m_bDownloadPollBusy = false;
};

} // namespace qor
