/*
 * Test support for the configuration sheet. A fake CConfigServices records every call and returns
 * answers the test sets. A scratch folder is removed on destruction. A fixture holds an in-memory
 * registry, a settings record loaded from it, fake dialogs and a CConfigContext over them.
 * OpenSheet builds a CMainDialog over that context and copies the record into it. Stored reads
 * back what was written, straight from the fake registry.
 */
#pragma once

#include "saver/config/ConfigContext.h"
#include "saver/config/MainDialog.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeDialogs.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace qor::testing {

// The program's services as a test sees them: every call recorded, every answer set by the test.
class FakeConfigServices final : public CConfigServices {
public:
    bool StartPreview() override { ++previews; return true; }
    // saveFirst runs before the page is recorded and whatever elevationSucceeds says, so a test
    // sees the save even when elevation fails.
    bool RunElevated(std::string_view pageName, const std::function<void()>& saveFirst) override
    {
        saveFirst();
        elevatedPages.emplace_back(pageName);
        return elevationSucceeds;
    }
    int OpenAddress(std::string_view address) override
    {
        openedAddresses.emplace_back(address);
        return openResult;
    }
    void ShowHelp(std::string_view page) override { helpPages.emplace_back(page); }
    std::string FormatMarqueeDate(int format, int language) override
    {
        return "date" + std::to_string(format) + "/" + std::to_string(language);
    }
    std::string FormatMarqueeTime(int format, int language) override
    {
        return "time" + std::to_string(format) + "/" + std::to_string(language);
    }
    std::string FormatUpdateTime(int64_t time) override { return "at " + std::to_string(time); }
    bool IsScreenSaverSecure() override { return secure; }
    // A visible, reversible stand-in for the stored form.
    std::string EncodeConfigPassword(std::string_view password) override { return "enc:" + std::string(password); }
    // Records the record's change time under the path, overwriting an earlier write to the same
    // path. It records the write even when configFileWritable is false.
    bool WriteConfigFile(CSettingsRecord& record, const std::string& path) override
    {
        writtenConfigFiles[path] = record.m_nChangeTime;
        return configFileWritable;
    }
    // The finish callback is kept only for UpdateStart::Started, and a test invokes pendingUpdate
    // to end the update. For any other result the callback is dropped.
    UpdateStart UpdateNow(const std::string& address, std::function<void()> finished) override
    {
        updateAddresses.push_back(address);
        if (updateStart == UpdateStart::Started)
            pendingUpdate = std::move(finished);
        return updateStart;
    }

    int previews = 0;
    std::vector<std::string> elevatedPages;
    bool elevationSucceeds = true;
    std::vector<std::string> openedAddresses;
    int openResult = 42;
    std::vector<std::string> helpPages;
    bool secure = true;
    std::map<std::string, int32_t> writtenConfigFiles;
    bool configFileWritable = true;
    UpdateStart updateStart = UpdateStart::Started;
    std::vector<std::string> updateAddresses;
    std::function<void()> pendingUpdate;
};

// A fresh folder for files the pages write, removed afterwards (standard library only, so the
// portable tests can use it on every platform).
class ScratchDir {
public:
    // The name joins the steady clock's tick count with a counter shared by all instances, so two
    // folders made in the same tick still differ. create_directories throws if the folder cannot
    // be made.
    ScratchDir()
    {
        static std::atomic<int> counter { 0 };
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path() / ("qor-config-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        // The error_code overload keeps the destructor from throwing, and a failed removal is
        // ignored.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A settings record loaded from an in-memory registry, and a sheet over it.
class ConfigFixture : public ::testing::Test {
protected:
    // The registry starts empty, so the record starts with every default.
    ConfigFixture() { settings.LoadSettings(store); }

    // Replaces any earlier sheet. The record is copied in before a page is chosen, so the first
    // page shown holds the record's values.
    CMainDialog& OpenSheet(int startPage = 0)
    {
        sheet = std::make_unique<CMainDialog>(context);
        sheet->SettingsToSheet(settings);
        sheet->SetActivePage(startPage);
        sheet->SelectPage(sheet->ActivePage());
        return *sheet;
    }

    // The stored value, or empty text when there is none.
    std::string Stored(std::string_view name, bool common = false) const
    {
        const auto& values = registry.ValuesOf(common ? platform::RegRoot::LocalMachine : platform::RegRoot::CurrentUser,
            CRegistryStore::kSettingsKey);
        std::string lower(name);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto found = values.find(lower);
        if (found == values.end())
            return {};
        const platform::RegValue& v = found->second;
        if (v.type == platform::RegType::Dword && v.data.size() == 4)
            return std::to_string(int32_t(uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 | uint32_t(v.data[3]) << 24));
        // Drops one trailing zero byte if there is one: "abc\0" gives "abc". Empty data gives
        // empty text.
        return std::string(v.data.begin(), v.data.end() - (v.data.empty() || v.data.back() ? 0 : 1));
    }

    bool MessageShown(std::string_view text) const
    {
        for (const auto& m : dialogs.messages)
            if (m.text == text)
                return true;
        return false;
    }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    CSettingsRecord settings;
    FakeDialogs dialogs;
    FakeConfigServices services;
    // Members are initialized in declaration order, so settings, store, dialogs and services exist
    // before the context refers to them. The facts let the user write common settings and give the
    // user name.
    CConfigContext context { settings, store, dialogs, services, CConfigFacts { .m_bCanUserWriteGlobal = true, .m_strUserName = "HOST\\ann" } };
    std::unique_ptr<CMainDialog> sheet;
};

} // namespace qor::testing
