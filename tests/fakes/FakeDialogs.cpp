/*
 * Implements scripted dialogs. Next pops the front answer of a queue and gives nullopt when the
 * queue is empty, so an empty queue and a queued nullopt both read as cancel. Choosers record what
 * they were asked where they take a request or title, then answer from their queue. RunModal and
 * RunSheet initialise the dialog or sheet, run the test's script and cancel whatever the script
 * left without an end result.
 */
#include "tests/fakes/FakeDialogs.h"

namespace qor::testing {

namespace {

template<typename T>
std::optional<T> Next(std::deque<std::optional<T>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

void FakeDialogs::MessageBox(std::string_view text, std::string_view title, platform::MessageIcon icon)
{
    messages.push_back({ std::string(text), std::string(title), icon });
}

std::optional<std::string> FakeDialogs::ChooseFile(const platform::FileRequest& request)
{
    fileRequests.push_back(request);
    return Next(fileAnswers);
}

std::optional<std::string> FakeDialogs::ChooseFolder(std::string_view title)
{
    folderTitles.emplace_back(title);
    return Next(folderAnswers);
}

bool FakeDialogs::ChooseFont(platform::FontChoice& font)
{
    std::optional<platform::FontChoice> answer = Next(fontAnswers);
    if (answer)
        font = *answer;
    // A cancelled answer leaves the caller's font unchanged and returns false.
    return answer.has_value();
}

bool FakeDialogs::ChooseColor(uint32_t& colorRef)
{
    std::optional<uint32_t> answer = Next(colorAnswers);
    if (answer)
        colorRef = *answer;
    return answer.has_value();
}

int FakeDialogs::RunModal(platform::DialogLogic& dialog)
{
    dialogCaptions.push_back(dialog.Layout().caption);
    dialog.OnInitDialog();
    if (!dialogScripts.empty()) {
        DialogScript script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        script(dialog);
    }
    // An end result of zero means the dialog is still open, so OnCancel closes it and sets the
    // result that is returned.
    if (!dialog.EndResult())
        dialog.OnCancel();
    return dialog.EndResult();
}

int FakeDialogs::RunSheet(platform::SheetLogic& sheet)
{
    sheet.SelectPage(sheet.ActivePage());
    if (sheetScript)
        sheetScript(sheet);
    // A sheet the script did not end is closed by pressing its Cancel button, as a user would.
    if (!sheet.EndResult())
        sheet.Press(platform::SheetLogic::Button::Cancel);
    return sheet.EndResult();
}

} // namespace qor::testing
