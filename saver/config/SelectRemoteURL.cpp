/*
 * Shows a dialog that asks for one address. The prompt goes into its label, the given address
 * fills the edit box, and on exchange back the box's text, at most 512 characters, replaces
 * m_strURL.
 */
#include "saver/config/SelectRemoteURL.h"

namespace qor {

CSelectRemoteURL::CSelectRemoteURL(CConfigContext& context, std::string caption, std::string prompt, std::string address)
    : CDialog(context, kDialogId)
    , m_strURL(std::move(address))
    , m_captioned(m_layout)
    , m_strPrompt(std::move(prompt))
{
    m_captioned.caption = std::move(caption);
}

void CSelectRemoteURL::OnInitDialog()
{
    m_controls.SetText(IDC_URL_PROMPT, m_strPrompt);
    // The starting address is pushed into the edit box before focus moves there.
    UpdateData(false);
    m_controls.SetFocus(IDC_URL);
}

void CSelectRemoteURL::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_URL, m_strURL, 512);
}

} // namespace qor
