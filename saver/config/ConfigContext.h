#pragma once

#include "common/dialog/DialogTemplate.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// What start-up worked out before the sheet opens.
struct CConfigFacts {
    bool m_IsThisUserAdmin = false;
    bool m_bCanUserWriteGlobal = false;
    bool m_bBlockedForRights = false;
    bool m_bBlockedByPassword = false;
    bool m_bWindows9x = false;       // the Windows 95/98/Me family (never on Linux)
    int m_nWindowsMajorVersion = 10; // the NT-family version the platform reports
    int m_nMonitorCount = 1;
    std::string m_strUserName;       // the user whose settings are edited; empty when unknown
    std::string m_strWebsite = "https://www.brenlow.example/";

    bool ConfigurationBlocked() const { return m_bBlockedForRights || m_bBlockedByPassword; }
};

// What the sheet and its pages ask of the rest of the program. Each call stands for one operation
// the pages need; the program wires them to the screen saver's own subsystems.
class CConfigServices {
public:
    // How an immediate remote update began.
    enum class UpdateStart {
        Recorded,   // done at once (a local file); its result is recorded and the reload posted
        Started,    // a download runs in the background; `finished` follows once it is recorded
        NotStarted, // no connection, another download running, or the address refused
    };

    virtual ~CConfigServices() = default;

    // Starts the installed screen saver with "/s" beside the open sheet.
    virtual bool StartPreview() = 0;
    // Starts an elevated copy for the named page after `saveFirst` has stored what the sheet
    // shows; true when it was started.
    virtual bool RunElevated(std::string_view pageName, const std::function<void()>& saveFirst) = 0;
    // Opens an address in the user's browser or mail program; a value above 32 is success,
    // others are the error codes the link controls explain.
    virtual int OpenAddress(std::string_view address) = 0;
    virtual void ShowHelp(std::string_view pageCaption) = 0;

    virtual std::string FormatMarqueeDate(int format, int language) = 0;
    virtual std::string FormatMarqueeTime(int format, int language) = 0;
    // "%X - %x" of a calendar time, in local time.
    virtual std::string FormatUpdateTime(int64_t time) = 0;
    virtual bool IsScreenSaverSecure() = 0;
    virtual std::string EncodeConfigPassword(std::string_view password) = 0;

    // The remote configuration file of the record at `path`; false when it could not be written.
    virtual bool WriteConfigFile(CSettingsRecord& record, const std::string& path) = 0;
    // Fetches or reads `address` and applies what it holds as the remote update does, recording
    // the result in LastUpdateResult and posting the reload message to the sheet. `finished`
    // runs on the user-interface thread when a started download has been handled.
    virtual UpdateStart UpdateNow(const std::string& address, std::function<void()> finished) = 0;
};

// Everything a page reaches: the settings record of the process, where it is stored, the
// desktop's dialogs and the program's services.
struct CConfigContext {
    CSettingsRecord& m_settings;
    CRegistryStore& m_store;
    platform::Dialogs& m_dialogs;
    CConfigServices& m_services;
    CConfigFacts m_facts;
};

// Every dialog layout of the program, read once from its resource script.
const std::map<int, platform::DialogTemplate>& DialogLayouts();

// The folder part of a chosen path: up to, not including, its last separator.
std::string FolderOfPath(std::string_view path);

} // namespace qor
