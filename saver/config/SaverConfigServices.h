/*
 * Declares the service object that the configuration sheet calls for work outside its own dialogs.
 * Everything it uses arrives in one Environment of references and callables. Copying is deleted,
 * because the object owns the completion target it registers with the event loop, that target's
 * id, the CUpdateNow made on first use and the pending finished callback.
 */
#pragma once

#include "platform/DisplayWindow.h"
#include "platform/EventLoop.h"
#include "platform/HttpTransport.h"
#include "platform/Locale.h"
#include "platform/NetworkState.h"
#include "platform/Processes.h"
#include "platform/Security.h"
#include "saver/config/ConfigContext.h"
#include "saver/input/BrowserLaunch.h"

#include <functional>
#include <memory>

namespace qor {

class CDownloadProcessState;
class CUpdateNow;

// The sheet's services made of the screen saver's own parts: the remote update and its files,
// the marquee's formats, the configuration password, elevation, the browser and the screen
// saver started beside the sheet.
class CSaverConfigServices final : public CConfigServices {
public:
    // Holds references, so every referenced object must stay valid for as long as the services
    // live.
    struct Environment {
        CSettingsRecord& settings;
        CRegistryStore& store;
        platform::EventLoop& loop;
        platform::WindowSystem& windows;
        platform::Security& security;
        const platform::Locale& locale;
        const platform::NetworkState& network;
        // Called when the update machinery is first built, to give its download worker a
        // transport.
        std::function<std::unique_ptr<platform::HttpTransport>()> makeTransport;
        CDownloadProcessState& downloads;
        BrowserLauncher launcher;
        platform::ProcessStarter startProcess;
        std::function<std::string()> executablePath;
        // May be left empty; the services then report the screen saver as not secure.
        std::function<bool()> isScreenSaverSecure;
    };

    // The configuration's help, among the files shipped with the program.
    static constexpr const char* kHelpFile = "help/configuration.html";

    explicit CSaverConfigServices(Environment environment);
    ~CSaverConfigServices() override;
    CSaverConfigServices(const CSaverConfigServices&) = delete;
    CSaverConfigServices& operator=(const CSaverConfigServices&) = delete;

    bool StartPreview() override;
    bool RunElevated(std::string_view pageName, const std::function<void()>& saveFirst) override;
    int OpenAddress(std::string_view address) override;
    void ShowHelp(std::string_view pageCaption) override;
    std::string FormatMarqueeDate(int format, int language) override;
    std::string FormatMarqueeTime(int format, int language) override;
    std::string FormatUpdateTime(int64_t time) override;
    bool IsScreenSaverSecure() override;
    std::string EncodeConfigPassword(std::string_view password) override;
    bool WriteConfigFile(CSettingsRecord& record, const std::string& path) override;
    UpdateStart UpdateNow(const std::string& address, std::function<void()> finished) override;

private:
    class CompletionTarget;

    Environment m_env;
    std::unique_ptr<CompletionTarget> m_target;
    // Stays kNoTarget until the first Update Now registers the completion target; the destructor
    // unregisters only a real id.
    platform::TargetId m_targetId = platform::kNoTarget;
    std::unique_ptr<CUpdateNow> m_updateNow;
    // The caller's callback for the download now running, and empty otherwise.
    std::function<void()> m_finished;
};

} // namespace qor
