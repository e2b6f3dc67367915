/*
 * Moves the display list between the settings and a playlist file by way of CClipList rows filled
 * from the record's ClipList text. Export rebuilds the text from the rows and passes the record to
 * SavePlaylist. Import loads the file into the rows, rebuilds the text and writes ClipList back to
 * the store. Both print the outcome's messages joined on one line, on the output stream when they
 * succeed and as a refusal when they fail.
 */
#include "tools/ctl/PlaylistCommands.h"

#include "saver/displaylist/ClipList.h"
#include "saver/displaylist/PlaylistFile.h"

#include <ostream>

namespace qor::ctl {

namespace {

constexpr std::string_view kUsage = "usage: qorctl playlist export FILE | qorctl playlist import FILE [--replace]";

// The messages the sheet would show one after the other, as one line.
std::string OneLine(const std::vector<UserMessage>& messages)
{
    std::string line;
    for (const UserMessage& message : messages)
        line += (line.empty() ? "" : " ") + message.text;
    return line;
}

int Export(CtlContext& context, const std::string& path)
{
    CSettingsRecord record = context.Load();
    CClipList list(record, context.store);
    list.FillFromText(record.m_strClipList);
    // BuildText runs before SavePlaylist, which is given the record, so the file is written from
    // the text as rebuilt from the rows.
    list.BuildText();
    PlaylistOutcome outcome = SavePlaylist(path, record);
    if (!outcome.ok)
        return context.Fail(OneLine(outcome.messages));
    context.out << OneLine(outcome.messages) << '\n';
    return kExitOk;
}

int Import(CtlContext& context, const std::string& path, bool replace)
{
    CSettingsRecord record = context.Load();
    CClipList list(record, context.store);
    list.FillFromText(record.m_strClipList);
    PlaylistOutcome outcome = LoadPlaylist(path, list, replace);
    if (!outcome.ok)
        return context.Fail(OneLine(outcome.messages));
    // The text is rebuilt and stored only after a successful load, so a failed import leaves the
    // stored ClipList as it was.
    list.BuildText();
    if (!context.store.WriteProfileStringNew(record.m_bMakeSettingsCommon != 0, "ClipList", record.m_strClipList,
            record.PassedTextSID))
        return context.Fail("cannot write ClipList: the settings key refused the write");
    context.out << OneLine(outcome.messages) << ' ' << list.RowCount() << " entries.\n";
    return kExitOk;
}

} // namespace

int RunPlaylist(CtlContext& context, CtlArguments arguments)
{
    if (arguments.size() == 2 && arguments[0] == "export")
        return Export(context, arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "import")
        return Import(context, arguments[1], false);
    if (arguments.size() == 3 && arguments[0] == "import" && arguments[2] == "--replace")
        return Import(context, arguments[1], true);
    return context.Fail(kUsage);
}

} // namespace qor::ctl
