/*
 * Answers whether the session locks on resume, and locks it. It reads xscreensaver's settings file
 * or GNOME's GSettings, and calls logind over the system D-Bus through GIO. An existing
 * ~/.xscreensaver file decides both questions before GNOME is consulted: its lock setting answers
 * the first, and its presence allows the xscreensaver-command fallback when logind is off or
 * fails. The home folder comes from Options, which CreateDesktopSessionLock fills from HOME or the
 * password database.
 */
#include "platform/linux/DesktopSessionLock.h"

#include "platform/AsciiCase.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/Processes.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace qor::platform {

namespace {

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

constexpr const char* kGnomeScreenSaverSchema = "org.gnome.desktop.screensaver";
constexpr int kLogindTimeoutMs = 3000;

// Cuts white space at both ends; the unsigned char cast keeps isspace defined for bytes above 127.
std::string Trim(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}


// The schema and key are looked up first because GSettings aborts the process on an unknown schema
// or key; either one missing gives none.
std::optional<bool> GnomeLockEnabled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default(); // not owned
    if (!source)
        return std::nullopt;
    std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        g_settings_schema_source_lookup(source, kGnomeScreenSaverSchema, TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), "lock-enabled"))
        return std::nullopt;
    GObjectPtr<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    return g_settings_get_boolean(settings.get(), "lock-enabled") != FALSE;
}

// HOME wins when it is set and not empty; otherwise the password entry's folder is used; otherwise
// the path is empty.
std::filesystem::path HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace

DesktopSessionLock::DesktopSessionLock(Options options)
    : m_options(std::move(options))
{
}

std::optional<bool> DesktopSessionLock::XScreenSaverLockSetting(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    // Every "key: value" line whose key is lock, in any letter case, sets the result, so the last
    // such line wins. Example: "Lock:  On" gives true and "lock: False" gives false; a file with
    // no such line gives false.
    bool locks = false; // xscreensaver's own default
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || AsciiLower(Trim(line.substr(0, colon))) != "lock")
            continue;
        std::string value = AsciiLower(Trim(line.substr(colon + 1)));
        locks = value == "true" || value == "on" || value == "yes" || value == "1";
    }
    return locks;
}

bool DesktopSessionLock::IsLockOnResumeEnabled() const
{
    // A present xscreensaver file decides even when GNOME's setting differs; with neither source,
    // the answer is false.
    if (std::optional<bool> xscreensaver = XScreenSaverLockSetting(m_options.home / ".xscreensaver"))
        return *xscreensaver;
    return GnomeLockEnabled().value_or(false);
}

bool DesktopSessionLock::LockThroughLogind() const
{
    GError* rawError = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &rawError));
    // error owns any GError, so it is freed on every return.
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!bus)
        return false;
    rawError = nullptr;
    // "auto" names the session of the calling process.
    std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(bus.get(),
        "org.freedesktop.login1", "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session",
        "Lock", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kLogindTimeoutMs, nullptr, &rawError));
    // error takes the call's GError so that it is freed; a null reply means logind refused the
    // call or could not be reached.
    error.reset(rawError);
    return reply != nullptr;
}

bool DesktopSessionLock::LockSession()
{
    if (m_options.useLogind && LockThroughLogind())
        return true;
    // The fallback runs only where an xscreensaver file exists; true then means the lock command
    // was started, not that the screen is locked.
    if (!XScreenSaverLockSetting(m_options.home / ".xscreensaver"))
        return false;
    return StartDetached({ "xscreensaver-command", "-lock" }).started;
}

std::unique_ptr<SessionLock> CreateDesktopSessionLock()
{
    return std::make_unique<DesktopSessionLock>(DesktopSessionLock::Options { HomeDirectory(), true });
}

} // namespace qor::platform
