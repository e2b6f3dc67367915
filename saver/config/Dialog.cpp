/*
 * Base of the configuration dialogs: it looks up a layout by template id, builds its controls and
 * runs the two-way field exchange, reporting the first validation failure and focusing its
 * control.
 */
#include "saver/config/Dialog.h"

#include <stdexcept>

namespace qor {

namespace {

const platform::DialogTemplate& LayoutOf(int templateId)
{
    // An unknown template id throws std::logic_error, so no dialog is built without a layout.
    auto found = DialogLayouts().find(templateId);
    if (found == DialogLayouts().end())
        throw std::logic_error("the dialog layouts lack dialog " + std::to_string(templateId));
    return found->second;
}

} // namespace

CDialog::CDialog(CConfigContext& context, int templateId)
    : m_context(context)
    , m_layout(LayoutOf(templateId))
    , m_controls(m_layout)
{
    // Routes the controls' commands to this dialog's OnCommand.
    m_controls.SetCommandSink(this);
}

void CDialog::OnCommand(int id, platform::Notify code)
{
    if (code != platform::Notify::Clicked)
        return;
    if (id == platform::IDOK)
        OnOK();
    else if (id == platform::IDCANCEL)
        OnCancel();
}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(platform::IDOK);
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange(m_controls, saveAndValidate);
    DoDataExchange(exchange);
    if (!exchange.Failed())
        return true;
    m_context.m_dialogs.MessageBox(exchange.FailMessage(), "Qorvane", platform::MessageIcon::Warning);
    m_controls.SetFocus(exchange.FailedControl());
    return false;
}

int CDialog::DoModal()
{
    // Clears any result left from an earlier run before the modal loop starts.
    m_nEndResult = 0;
    return m_context.m_dialogs.RunModal(*this);
}

} // namespace qor
