#pragma once

#include "platform/DialogTemplate.h"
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

// Result codes that Update Now records (their texts belong to the remote update).
enum class UpdateResult {
    Updated = 0,
    LocalList = 1,
    BadCrc = 2,
    NoChange = 3,
    LocalFileError = 4,
    ConnectError = 5,
    NotConfigFile = 6,
    NoChangeOnServer = 7,
    ConfigNotFound = 8,
    RemoteList = 9,
};

// What the sheet and its pages ask of the rest of the program. Each call stands for one operation
// the pages need; the program wires them to the screen saver's own subsystems.
class CConfigServices {
public:
    enum class ApplyOutcome { Applied, BadCrc, SameAsLast };

    virtual ~CConfigServices() = default;

    // Starts the installed screen saver with "/s" beside the open sheet.
    virtual bool StartPreview() = 0;
    // Starts an elevated copy for the named page; true when it was started.
    virtual bool RunElevated(std::string_view pageName) = 0;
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
    virtual ApplyOutcome ApplyConfigText(CSettingsRecord& record, std::string_view text, bool skipChecksum) = 0;
    virtual bool IsInternetConnected() = 0;
    // Starts a background download; `done` runs later on the user-interface thread with the
    // status code (0 success, 7 not modified, others failures) and the text. False: refused.
    virtual bool StartDownload(const std::string& address, std::function<void(int status, std::string text)> done) = 0;
    virtual void StartDirSync() = 0;
    virtual void WriteLastUpdateResult(CSettingsRecord& record, UpdateResult result) = 0;
    // Posts the reload message to the window titled "Qorvane Screen Saver".
    virtual void PostReload() = 0;
};

// Everything a page reaches: the settings record of the process, where it is stored, the
// desktop's dialogs and the program's services.
struct CConfigContext {
    CSettingsRecord& m_settings;
    CRegistryStore& m_store;
    platform::Dialogs& m_dialogs;
    CConfigServices& m_services;
    CConfigFacts m_facts;
    bool m_bUpdateUnderWay = false;
};

// Every dialog layout of the program, read once from its resource script.
const std::map<int, platform::DialogTemplate>& DialogLayouts();

// The folder part of a chosen path: up to, not including, its last separator.
std::string FolderOfPath(std::string_view path);

} // namespace qor
