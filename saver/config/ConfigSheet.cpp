/*
 * Runs the configuration sheet modally, loading the pages from the settings record and copying
 * them back only when the user presses OK.
 */
#include "saver/config/ConfigSheet.h"

#include "saver/config/MainDialog.h"

namespace qor {

bool RunConfigSheet(CConfigContext& context, int startPage)
{
    CMainDialog sheet(context);
    sheet.SettingsToSheet(context.m_settings);
    sheet.SetActivePage(startPage);
    if (context.m_dialogs.RunSheet(sheet) != platform::IDOK)
        return false;
    sheet.SheetToSettings(context.m_settings);
    return true;
}

} // namespace qor
