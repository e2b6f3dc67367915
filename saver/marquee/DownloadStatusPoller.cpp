#include "saver/marquee/DownloadStatusPoller.h"

#include "platform/DownloadManagerLink.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

// One query at a time in the whole process, whichever window asks: the user-interface thread is
// the only one that reads or writes it.
bool g_bDownloadQueryBusy = false;

constexpr int32_t kTicksPerPoll = 30;

} // namespace

std::string FormatDownloadStatus(const std::vector<std::string>& records)
{
    std::string status = "GetRight: ";
    bool first = true;
    for (const std::string& record : records) {
        status += FormatDownloadRecord(record, first);
        first = false;
    }
    if (status.size() == 10)
        status += "No Files";
    return status;
}

uint16_t DownloadManagerPort(const CSettingsRecord& settings)
{
    const int32_t port = settings.m_nDownloadManagerPort;
    return port > 0 && port <= 65535 ? uint16_t(port) : kDefaultDownloadManagerPort;
}

CDownloadStatusPoller::CDownloadStatusPoller(platform::DownloadManagerLink* link)
    : m_link(link)
{
}

CDownloadStatusPoller::~CDownloadStatusPoller()
{
    if (m_bDownloadPollBusy)
        g_bDownloadQueryBusy = false; // the query dies with its window; others may ask again
}

bool CDownloadStatusPoller::SetStatus(std::string status)
{
    m_strDownloadStatus = std::move(status);
    const bool lengthChanged = m_strDownloadStatus.size() != m_strDownloadStatusPrev.size();
    m_strDownloadStatusPrev = m_strDownloadStatus;
    return lengthChanged;
}

bool CDownloadStatusPoller::Finish(const std::vector<std::string>& records)
{
    m_bDownloadPollBusy = false;
    g_bDownloadQueryBusy = false;
    return SetStatus(FormatDownloadStatus(records));
}

bool CDownloadStatusPoller::OnMarqueeTick()
{
    bool clear = false;
    if (m_bDownloadPollBusy && m_link) {
        if (auto records = m_link->TakeRecords())
            clear = Finish(*records);
    }
    if (++m_nDownloadPollCount <= kTicksPerPoll)
        return clear;
    m_nDownloadPollCount = 0;
    if (m_bDownloadPollBusy)
        return clear;
    if (g_bDownloadQueryBusy)
        return SetStatus(std::string(kOtherQueryUnderWay)) || clear;
    if (!m_link)
        return SetStatus(FormatDownloadStatus({})) || clear;

    m_bDownloadPollBusy = true;
    g_bDownloadQueryBusy = true;
    m_link->StartQuery();
    // A manager that is not running answers at once: show that on this very tick.
    if (auto records = m_link->TakeRecords())
        clear = Finish(*records) || clear;
    return clear;
}

} // namespace qor
