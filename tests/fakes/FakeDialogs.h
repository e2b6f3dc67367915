#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor::testing {

// The desktop's dialogs as a script: message boxes are recorded, choosers answer from queues
// (cancel when a queue is empty), and each modal dialog runs the next scripted user.
class FakeDialogs final : public platform::Dialogs {
public:
    struct Shown {
        std::string text;
        std::string title;
        platform::MessageIcon icon;
    };
    using DialogScript = std::function<void(platform::DialogLogic&)>;

    void MessageBox(std::string_view text, std::string_view title, platform::MessageIcon icon) override;
    std::optional<std::string> ChooseFile(const platform::FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title) override;
    bool ChooseFont(platform::FontChoice& font) override;
    bool ChooseColor(uint32_t& colorRef) override;
    // Runs OnInitDialog and the next script; a dialog the script leaves open is cancelled.
    int RunModal(platform::DialogLogic& dialog) override;
    int RunSheet(platform::SheetLogic& sheet) override;
    void Beep() override { ++beeps; }

    std::vector<Shown> messages;
    std::vector<platform::FileRequest> fileRequests;
    std::vector<std::string> folderTitles;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<platform::FontChoice>> fontAnswers;
    std::deque<std::optional<uint32_t>> colorAnswers;
    std::deque<DialogScript> dialogScripts;
    std::vector<std::string> dialogCaptions; // of every modal dialog run
    std::function<void(platform::SheetLogic&)> sheetScript;
    int beeps = 0;
};

} // namespace qor::testing
