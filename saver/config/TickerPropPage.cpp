/*
 * Runs the marquee property page. It exchanges the page's settings with its controls, fills the
 * date and time format lists in the chosen language, and enables each control only when the
 * marquee part it belongs to is switched on. OnCommand marks the page modified on each relevant
 * notification and pulls control values back. It then redoes the enabling, or refills a list. The
 * font, colour and URL buttons open choosers whose results are written into the settings record.
 * OnInitDialog has to run first, since it fills the language list and raises m_bOpened.
 */
#include "saver/config/TickerPropPage.h"

#include "saver/config/SelectRemoteURL.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

// The download manager's port and secret controls; they are enabled only while the band shows
// download status.
constexpr int kDownloadManagerControls[] = { IDC_DOWNLOAD_MANAGER_GROUP, IDC_DOWNLOAD_MANAGER_PORT_LABEL,
    IDC_DOWNLOAD_MANAGER_PORT, IDC_DOWNLOAD_MANAGER_SECRET_LABEL, IDC_DOWNLOAD_MANAGER_SECRET };

} // namespace

CTickerPropPage::CTickerPropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void CTickerPropPage::DoDataExchange(CDataExchange& dx)
{
    ExchangeSettings(dx);
    dx.ComboIndex(IDC_DATE_LANGUAGE, m_nLanguage);
}

void CTickerPropPage::OnInitDialog()
{
    // The position in this list is the index stored as m_nDateLanguage, so reordering or inserting
    // names changes what every stored value means.
    m_controls.SetItems(IDC_DATE_LANGUAGE, { "English", "French", "Dutch", "Italian", "Swedish", "German", "Portuguese", "Spanish" });
    UpdateData(false);
    PaintSwatches();
    UpdateControls();
    // The language selection is set here straight from the record, because the exchange above ran
    // while m_nLanguage still held its initial -1.
    m_nLanguage = Settings().m_nDateLanguage;
    m_controls.SetSelection(IDC_DATE_LANGUAGE, m_nLanguage);
    FillDateFormats();
    FillTimeFormats();
    m_controls.SetRange(IDC_TICKER_SPEED_SPIN, 1, 10);
    // From here on, changes in the speed box pull control data; changes raised while the page was
    // being filled were only marked.
    m_bOpened = true;
}

void CTickerPropPage::FillDateFormats()
{
    std::vector<std::string> items;
    // Entry i is format style i as FormatMarqueeDate renders it in the record's language, so the
    // list index is the value stored as m_nDateFormat.
    for (int i = 0; i < kDateFormats; ++i)
        items.push_back(m_context.m_services.FormatMarqueeDate(i, Settings().m_nDateLanguage));
    m_controls.SetItems(IDC_DATE_FORMAT, std::move(items));
    m_controls.SetSelection(IDC_DATE_FORMAT, Settings().m_nDateFormat);
}

void CTickerPropPage::FillTimeFormats()
{
    std::vector<std::string> items;
    for (int i = 0; i < kTimeFormats; ++i)
        items.push_back(m_context.m_services.FormatMarqueeTime(i, Settings().m_nDateLanguage));
    m_controls.SetItems(IDC_TIME_FORMAT, std::move(items));
    m_controls.SetSelection(IDC_TIME_FORMAT, Settings().m_nTimeFormat);
}

void CTickerPropPage::PaintSwatches()
{
    // Colours are stored as int32_t and passed on as the same bit pattern in uint32_t.
    m_controls.SetColor(IDC_FONT_SWATCH, uint32_t(Settings().m_nFontColor));
    m_controls.SetColor(IDC_BACK_SWATCH, uint32_t(Settings().m_nBackColor));
}

void CTickerPropPage::UpdateControls()
{
    // Enabling is decided from m_values, so each OnCommand branch that calls this first pulls
    // control data with UpdateData(true).
    bool shown = m_values.m_bShowTicker != 0;
    // With the marquee off, every control except the show-ticker box is disabled, and none of the
    // finer checks below run.
    for (int id : m_controls.Ids()) {
        if (id != IDC_SHOW_TICKER)
            m_controls.Enable(id, shown);
    }
    if (!shown)
        return;
    // These flags are compared with 1, so only a value of exactly 1 enables the controls that
    // depend on them.
    for (int id : { IDC_DATE_LABEL, IDC_DATE_FORMAT, IDC_LANGUAGE_LABEL, IDC_DATE_LANGUAGE })
        m_controls.Enable(id, m_values.m_bShowDate == 1);
    for (int id : { IDC_TIME_LABEL, IDC_TIME_FORMAT })
        m_controls.Enable(id, m_values.m_bShowTime == 1);
    m_controls.Enable(IDC_PERSONAL_MESSAGE, m_values.m_bShowPersonalMessage == 1);
    m_controls.Enable(IDC_REMOTE_MESSAGE, m_values.m_bShowRemoteMessage == 1);
    m_controls.Enable(IDC_SELECT_MESSAGE_URL, m_values.m_bShowRemoteMessage == 1);
    // The speed label, box and spin are disabled while the band stands still.
    for (int id : { IDC_TICKER_SPEED_LABEL, IDC_TICKER_SPEED, IDC_TICKER_SPEED_SPIN })
        m_controls.Enable(id, !m_values.BandStandsStill());
    for (int id : kDownloadManagerControls)
        m_controls.Enable(id, m_values.ShowDownloadStatus());
}

void CTickerPropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    // Null for a control that edits no setting; only check boxes among the edited settings take
    // the first branch.
    const SettingInfo* edited = SettingEditedBy(id, code);
    bool isCheckBox = edited && edited->control.kind == SettingControl::Kind::Check;
    // A check box or format choice can change which controls apply, so the data is pulled and the
    // enabling redone.
    if (isCheckBox || (code == Notify::SelChange && (id == IDC_DATE_FORMAT || id == IDC_TIME_FORMAT))) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if (id == IDC_DATE_LANGUAGE && code == Notify::SelChange) {
        SetModified();
        UpdateData(true);
        // The language is written into the record before refilling because FillDateFormats reads
        // the language from Settings(), not from m_nLanguage.
        Settings().m_nDateLanguage = m_nLanguage;
        FillDateFormats();
        UpdateControls();
    } else if ((id == IDC_PERSONAL_MESSAGE || id == IDC_REMOTE_MESSAGE) && code == Notify::Changed) {
        SetModified();
        UpdateData(true);
    } else if (id == IDC_TICKER_SPEED && code == Notify::Changed) {
        SetModified();
        // Before OnInitDialog finishes, a change here only marks the page modified.
        if (m_bOpened)
            UpdateData(true);
    } else if (id == IDC_FONT && clicked) {
        SelectFont();
    } else if (id == IDC_FONT_COLOR && clicked) {
        ChooseColour(&CSettingsRecord::m_nFontColor);
    } else if (id == IDC_BACK_COLOR && clicked) {
        ChooseColour(&CSettingsRecord::m_nBackColor);
    } else if (id == IDC_SELECT_MESSAGE_URL && clicked) {
        SelectURL();
    }
}

void CTickerPropPage::SelectFont()
{
    CSettingsRecord& s = Settings();
    platform::FontChoice font { s.m_strFaceName, s.m_nHeight, s.m_nWeight, s.m_nItalic != 0, s.m_nUnderline != 0 };
    if (m_context.m_dialogs.ChooseFont(font)) {
        // The face name is cut to kFaceNameMax characters; italic is stored as 255 or 0, underline
        // as 1 or 0.
        s.m_strFaceName = font.faceName.substr(0, CSettingsRecord::kFaceNameMax);
        s.m_nHeight = font.height;
        s.m_nWeight = font.weight;
        s.m_nItalic = font.italic ? 255 : 0;
        s.m_nUnderline = font.underline ? 1 : 0;
    }
    // The page is marked modified and the data pulled even when the font chooser was cancelled.
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::ChooseColour(int32_t CSettingsRecord::* colour)
{
    // The chooser starts from the colour in the record that the member pointer selects.
    uint32_t chosen = uint32_t(Settings().*colour);
    if (m_context.m_dialogs.ChooseColor(chosen)) {
        Settings().*colour = int32_t(chosen);
        // Only the font colour is mirrored into m_values; the background colour goes to the record
        // alone.
        if (colour == &CSettingsRecord::m_nFontColor)
            m_values.m_nFontColor = int32_t(chosen);
    }
    PaintSwatches();
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::SelectURL()
{
    // The dialog starts from the remote message address in m_values, not from the edit box's
    // current text.
    CSelectRemoteURL dialog(m_context, "Remote text message", "Please enter the URL of the remote text message:", m_values.m_strRemoteMessage);
    if (dialog.DoModal() == platform::IDOK)
        m_controls.SetText(IDC_REMOTE_MESSAGE, dialog.m_strURL);
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::RefreshFromSettings()
{
    // Before the page's window exists there are no controls to fill; OnInitDialog fills them when
    // it runs.
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
