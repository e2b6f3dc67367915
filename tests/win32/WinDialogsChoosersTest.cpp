#include "platform/win32/WideText.h"
#include "platform/win32/config/WinDialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>
// commdlg.h renames these to their ANSI or wide entry points; the interface's members keep their names.
#undef ChooseFont
#undef ChooseColor

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;
using platform::win32::WinDialogs;

// Answers the next dialog the test's thread shows, as a user would, from a thread of its own: the
// system's choosers run their own message loops until they are answered.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(HWND)> answer)
        : m_thread([this, answer = std::move(answer), owner = GetCurrentThreadId()] {
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (!m_stop && std::chrono::steady_clock::now() < deadline) {
                if (HWND dialog = FindDialog(owner)) {
                    m_seen = true;
                    answer(dialog);
                    return;
                }
                std::this_thread::sleep_for(50ms);
            }
        })
    {
    }
    ~DialogAnswerer()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Seen() const { return m_seen; }

private:
    static BOOL CALLBACK TakeDialog(HWND window, LPARAM result)
    {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (IsWindowVisible(window) && std::wstring_view(className) == L"#32770") {
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        }
        return TRUE;
    }
    static HWND FindDialog(DWORD thread)
    {
        HWND found = nullptr;
        EnumThreadWindows(thread, TakeDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_seen { false };
    std::thread m_thread;
};

void Press(HWND dialog, int button) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

// The file dialogs' name field: a combo box's edit in some versions, an edit in others.
void TypeFileName(HWND dialog, const wchar_t* name)
{
    if (!SetDlgItemTextW(dialog, cmb13, name))
        SetDlgItemTextW(dialog, edt1, name);
}

struct ChildSearch {
    const wchar_t* className;
    HWND found = nullptr;
};

BOOL CALLBACK TakeChild(HWND child, LPARAM data)
{
    auto& wanted = *reinterpret_cast<ChildSearch*>(data);
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (std::wstring_view(name) != wanted.className)
        return TRUE;
    wanted.found = child;
    return FALSE;
}

HWND FindChild(HWND parent, const wchar_t* className)
{
    ChildSearch search { className };
    EnumChildWindows(parent, TakeChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring SelectedItemText(HWND tree)
{
    wchar_t text[MAX_PATH] = {};
    TVITEMW item {};
    item.mask = TVIF_TEXT;
    item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (!tree || !item.hItem || !SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item)))
        return {};
    return text;
}

class ChoosersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        folder = std::filesystem::temp_directory_path() / ("qor-choosers-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        OleUninitialize();
    }

    std::string Path(const std::wstring& name) const
    {
        return platform::win32::Utf8FromWide((folder / name).wstring());
    }

    std::filesystem::path folder;
    WinDialogs dialogs;
};

TEST_F(ChoosersTest, SaveOpensInTheGivenFolderWithTheFiltersAndAddsTheDefaultExtension)
{
    int filterCount = -1;
    std::wstring firstFilter(128, L'\0');
    DialogAnswerer answerer([&](HWND dialog) {
        HWND types = GetDlgItem(dialog, cmb1);
        filterCount = int(SendMessageW(types, CB_GETCOUNT, 0, 0));
        firstFilter.resize(SendMessageW(types, CB_GETLBTEXT, 0, LPARAM(firstFilter.data())));
        TypeFileName(dialog, L"weekday");
        Press(dialog, IDOK);
    });
    platform::FileRequest request;
    request.save = true;
    request.title = "Save As";
    request.filters = { { "QOR Screen Saver Playlist (*.qor)", "*.qor" }, { "All Files (*.*)", "*.*" } };
    request.defaultExtension = "qor";
    request.initialDirectory = platform::win32::Utf8FromWide(folder.wstring());

    std::optional<std::string> chosen = dialogs.ChooseFile(request);
    ASSERT_TRUE(answerer.Seen());
    EXPECT_EQ(filterCount, 2);
    EXPECT_EQ(firstFilter, L"QOR Screen Saver Playlist (*.qor)");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, Path(L"weekday.qor"));
}

TEST_F(ChoosersTest, LoadTakesAFileThatDoesNotExistYetAndCancelChoosesNothing)
{
    platform::FileRequest request;
    request.title = "Load";
    request.filters = { { "QOR Screen Saver Playlist (*.qor)", "*.qor" } };
    request.defaultExtension = "qor";
    request.initialDirectory = platform::win32::Utf8FromWide(folder.wstring());
    {
        DialogAnswerer answerer([](HWND dialog) {
            TypeFileName(dialog, L"later.qor");
            Press(dialog, IDOK);
        });
        std::optional<std::string> chosen = dialogs.ChooseFile(request);
        ASSERT_TRUE(answerer.Seen());
        EXPECT_EQ(chosen, Path(L"later.qor"));
    }
    DialogAnswerer answerer([](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_EQ(dialogs.ChooseFile(request), std::nullopt);
    EXPECT_TRUE(answerer.Seen());
}

TEST_F(ChoosersTest, TheFolderChooserReturnsTheFolderSelectedInIt)
{
    const std::filesystem::path chosenFolder = folder / L"pictures";
    std::filesystem::create_directories(chosenFolder);
    DialogAnswerer answerer([&](HWND dialog) {
        // The folder tree fills after the dialog shows: select once the folder is in it.
        HWND tree = FindChild(dialog, L"SysTreeView32");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, LPARAM(chosenFolder.c_str()));
            if (SelectedItemText(tree) == L"pictures")
                break;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        Press(dialog, IDOK);
    });
    std::optional<std::string> chosen = dialogs.ChooseFolder("Select the folder to synchronise");
    ASSERT_TRUE(answerer.Seen());
    EXPECT_EQ(chosen, platform::win32::Utf8FromWide(chosenFolder.wstring()));
}

TEST_F(ChoosersTest, TheFontDialogOpensOnTheGivenFontAndCancelLeavesItAlone)
{
    // A face the system has (the tests' packages install it), in a style and size it lists.
    const platform::FontChoice given { .faceName = "Liberation Sans", .height = -24, .weight = 700, .italic = true };
    platform::FontChoice font = given;
    {
        DialogAnswerer answerer([](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_FALSE(dialogs.ChooseFont(font));
        ASSERT_TRUE(answerer.Seen());
        EXPECT_EQ(font.faceName, given.faceName);
        EXPECT_EQ(font.height, given.height);
    }
    DialogAnswerer answerer([](HWND dialog) { Press(dialog, IDOK); });
    ASSERT_TRUE(dialogs.ChooseFont(font));
    ASSERT_TRUE(answerer.Seen());
    EXPECT_EQ(font.faceName, "Liberation Sans");
    EXPECT_LT(font.height, 0) << "a character height, as the band's font is stored";
    EXPECT_NEAR(font.height, given.height, 2) << "the point size the dialog shows, turned back into pixels";
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_FALSE(font.underline);
}

TEST_F(ChoosersTest, TheColourDialogOpensOnTheGivenColourAndCancelKeepsIt)
{
    uint32_t colour = RGB(0x12, 0x34, 0x56);
    {
        DialogAnswerer answerer([](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_FALSE(dialogs.ChooseColor(colour));
        EXPECT_TRUE(answerer.Seen());
    }
    DialogAnswerer answerer([](HWND dialog) { Press(dialog, IDOK); });
    ASSERT_TRUE(dialogs.ChooseColor(colour));
    ASSERT_TRUE(answerer.Seen());
    EXPECT_EQ(colour, RGB(0x12, 0x34, 0x56));
}

} // namespace
} // namespace qor
