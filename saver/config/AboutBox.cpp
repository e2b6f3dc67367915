/*
 * Sets up the About page's three links when the page opens and routes hover and click
 * notifications to them and to the website button.
 */
#include "saver/config/AboutBox.h"

namespace qor {

namespace {


} // namespace

CAboutBox::CAboutBox(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
    , m_mail(context, m_controls, IDC_ABOUT_MAIL)
    , m_website(context, m_controls, IDC_ABOUT_WEBSITE)
    , m_mailingList(context, m_controls, IDC_ABOUT_MAILING_LIST)
{
}

void CAboutBox::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    std::string mail = m_controls.Text(IDC_ABOUT_MAIL);
    std::string list = m_controls.Text(IDC_ABOUT_MAILING_LIST);
    // The mail controls' own text becomes the recipient of each mailto address, with a fixed
    // percent-encoded subject; the website link uses the website fact.
    m_mail.SetURL("mailto:" + mail + "?subject=Request%20for%20Qorvane%20Information");
    m_website.SetURL(m_context.m_facts.m_strWebsite);
    m_mailingList.SetURL("mailto:" + list + "?subject=Subscribe%20to%20Qorvane%20Mailing%20List");
    for (CHyperLink* link : { &m_mail, &m_website, &m_mailingList })
        link->SetUnderline(CHyperLink::kUnderlineHover);
}

void CAboutBox::OnCommand(int id, platform::Notify code)
{
    // Hover notifications go to the link with the matching id and then return, so they never reach
    // the click handling below.
    if (code == platform::Notify::MouseEnter || code == platform::Notify::MouseLeave) {
        for (CHyperLink* link : { &m_mail, &m_website, &m_mailingList }) {
            if (link->Id() == id)
                code == platform::Notify::MouseEnter ? link->OnMouseEnter() : link->OnMouseLeave();
        }
        return;
    }
    if (code != platform::Notify::Clicked)
        return;
    if (id == IDC_ABOUT_MAIL)
        m_mail.OnClicked();
    else if (id == IDC_ABOUT_WEBSITE)
        m_website.OnClicked();
    else if (id == IDC_ABOUT_MAILING_LIST)
        m_mailingList.OnClicked();
    else if (id == IDC_ABOUT_VISIT && m_context.m_services.OpenAddress(m_context.m_facts.m_strWebsite) <= 32)
        m_context.m_dialogs.MessageBox("Unable to lauch your Internet Browser.", "Qorvane", platform::MessageIcon::None);
}

} // namespace qor
