#pragma once

#include "saver/config/HyperLink.h"
#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// The program's name and version, the maker's addresses as links, and a button to the website.
class CAboutBox final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_ABOUT;

    explicit CAboutBox(CConfigContext& context);

    void OnInitDialog() override;
    void OnCommand(int id, platform::Notify code) override;

    CHyperLink m_mail;
    CHyperLink m_website;
    CHyperLink m_mailingList;
};

} // namespace qor
