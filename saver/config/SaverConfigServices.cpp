/*
 * Implements the sheet's services on top of the Environment given at construction. Most methods
 * are thin forwards to the platform, the locale or the screen saver's own helpers. Update Now is
 * built on its first call. A CompletionTarget is registered with the event loop, a download worker
 * is told to report to it, and a CUpdateNow is made around that worker. The caller's finished
 * callback is kept only when a download actually started. The target runs it once, after passing
 * the completion message to the update. The destructor drops the update before unregistering the
 * target.
 */
#include "saver/config/SaverConfigServices.h"

#include "common/elevation/Elevation.h"
#include "platform/ProgramFiles.h"
#include "common/trace/DebugLog.h"
#include "saver/config/MainDialog.h"
#include "saver/input/ConfigPassword.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/remote/UpdateNow.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

// No stored form is ever this text (they are hexadecimal), so a password that cannot be encoded
// matches nothing.
constexpr std::string_view kUnencodable = "-";

constexpr int kOpenedAddress = 33;
constexpr int kNoAssociation = 31;

} // namespace

// Receives the finished download of Update Now on the user-interface thread.
class CSaverConfigServices::CompletionTarget final : public platform::MessageTarget {
public:
    explicit CompletionTarget(CSaverConfigServices& owner)
        : m_owner(owner)
    {
    }
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        // Messages other than the completion, or one arriving before any Update Now, are ignored.
        if (message != WM_DOWNLOAD_COMPLETE || !m_owner.m_updateNow)
            return;
        m_owner.m_updateNow->OnCompleted(wParam, lParam);
        // Moving the callback out leaves m_finished empty, so a later completion message runs no
        // stale callback.
        if (auto finished = std::move(m_owner.m_finished))
            finished();
    }

private:
    CSaverConfigServices& m_owner;
};

CSaverConfigServices::CSaverConfigServices(Environment environment)
    : m_env(std::move(environment))
{
}

CSaverConfigServices::~CSaverConfigServices()
{
    // The worker goes first: its thread ends before the target it reports to.
    m_updateNow.reset();
    if (m_targetId != platform::kNoTarget)
        m_env.loop.Unregister(m_targetId);
}

bool CSaverConfigServices::StartPreview()
{
    // The program's own executable is started again with /s, the switch that runs a Windows screen
    // saver.
    std::vector<std::string> command = { m_env.executablePath(), "/s" };
    DebugLog("Going to run -> \"%s\" /s", command[0].c_str());
    platform::StartResult result = m_env.startProcess(command);
    if (result.started)
        DebugLog("Process Created");
    else
        DebugLog("Process NOT Created Error = %i", result.error);
    return result.started;
}

bool CSaverConfigServices::RunElevated(std::string_view pageName, const std::function<void()>& saveFirst)
{
    return qor::RunElevated(m_env.security, pageName, saveFirst);
}

int CSaverConfigServices::OpenAddress(std::string_view address)
{
    // Returns one of two fixed codes, chosen only by whether the browser launch reported success.
    return LaunchWMIBrowser(std::string(address), m_env.launcher) ? kOpenedAddress : kNoAssociation;
}

void CSaverConfigServices::ShowHelp(std::string_view pageCaption)
{
    std::string help = platform::ProgramFilePath(kHelpFile);
    DebugLog("Help for the page \"%.*s\": %s", int(pageCaption.size()), pageCaption.data(), help.empty() ? "not found" : help.c_str());
    if (help.empty())
        return;
    // The page's own section: "Admin Options" is "#admin-options".
    std::string section;
    // Every character except a space is kept apart from its case, punctuation included.
    for (char c : pageCaption)
        section.push_back(c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c))));
    LaunchWMIBrowser(platform::FileUrlFromPath(help) + "#" + section, m_env.launcher);
}

std::string CSaverConfigServices::FormatMarqueeDate(int format, int language)
{
    // The current time comes from the store's clock and is turned into local time before
    // formatting.
    std::tm now = m_env.locale.LocalTime(m_env.store.Clock().Now());
    return qor::FormatMarqueeDate(m_env.locale, language, format, now);
}

std::string CSaverConfigServices::FormatMarqueeTime(int format, int language)
{
    std::tm now = m_env.locale.LocalTime(m_env.store.Clock().Now());
    return qor::FormatMarqueeTime(m_env.locale, language, format, now);
}

std::string CSaverConfigServices::FormatUpdateTime(int64_t time)
{
    // %X and %x are the locale's time and date, joined by a dash.
    return m_env.locale.FormatTime("", "%X - %x", m_env.locale.LocalTime(time));
}

bool CSaverConfigServices::IsScreenSaverSecure()
{
    // An environment without the check counts as not secure.
    return m_env.isScreenSaverSecure && m_env.isScreenSaverSecure();
}

std::string CSaverConfigServices::EncodeConfigPassword(std::string_view password)
{
    return qor::EncodeConfigPassword(password, m_env.settings, m_env.store).value_or(std::string(kUnencodable));
}

bool CSaverConfigServices::WriteConfigFile(CSettingsRecord& record, const std::string& path)
{
    // Success is a non-empty result from the remote registry writer.
    return !CRemoteRegistry(record, m_env.store).WriteConfigFile(path).empty();
}

CConfigServices::UpdateStart CSaverConfigServices::UpdateNow(const std::string& address, std::function<void()> finished)
{
    if (!m_updateNow) {
        // Built once: every later call reuses the same target, worker and CUpdateNow.
        m_target = std::make_unique<CompletionTarget>(*this);
        m_targetId = m_env.loop.Register(*m_target);
        auto worker = std::make_unique<CDownloadWorker>(m_env.loop, m_env.makeTransport(), m_env.network, m_env.downloads);
        worker->SetNotifyWindow(m_targetId);
        platform::WindowSystem& windows = m_env.windows;
        // The reload request goes to the sheet's top-level window, found by its title; the int the
        // update passes in is not used.
        m_updateNow = std::make_unique<CUpdateNow>(m_env.settings, m_env.store, std::move(worker), m_env.downloads,
            m_env.startProcess, [&windows](int) {
                // Every page, this one included, shows the settings as the update left them.
                windows.PostToTopLevelWindow(kSheetWindowTitle, WM_SHEET_RELOAD, 2, 0);
            });
    }
    CUpdateNow::Start start = m_updateNow->UpdateNow(address);
    switch (start.state) {
    case CUpdateNow::Start::kRecorded:
        return UpdateStart::Recorded;
    case CUpdateNow::Start::kStarted:
        // Only a started download keeps the callback. A Recorded or failed start drops it, so the
        // caller waits for nothing.
        m_finished = std::move(finished);
        return UpdateStart::Started;
    default:
        return UpdateStart::NotStarted;
    }
}

} // namespace qor
