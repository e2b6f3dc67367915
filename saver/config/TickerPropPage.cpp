#include "saver/config/TickerPropPage.h"

#include "saver/config/SelectRemoteURL.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <iterator>

namespace qor {

namespace {

constexpr int kShowTicker = 1056, kNoMovement = 1066, kSpeedEdit = 1163, kSpeedSpin = 1162, kSpeedLabel = 1171;
constexpr int kFont = 1070, kFontColor = 1073, kFontSwatch = 1074, kBackColor = 1159, kBackSwatch = 1076;
constexpr int kShowDate = 1057, kDateLabel = 1067, kDateCombo = 1060, kLanguageLabel = 1072, kLanguageCombo = 1075;
constexpr int kShowTime = 1058, kTimeLabel = 1068, kTimeCombo = 1061;
constexpr int kShowName = 1063, kShowLocation = 1064, kShowElapsed = 1062, kShowGetRight = 1087;
constexpr int kShowPersonal = 1071, kPersonalEdit = 1000, kShowRemote = 1147, kRemoteEdit = 1001, kSelectURL = 1148;

constexpr int kCheckBoxes[] = { kShowTicker, kNoMovement, kShowDate, kShowTime, kShowName, kShowLocation, kShowElapsed,
    kShowGetRight, kShowPersonal, kShowRemote };


} // namespace

CTickerPropPage::CTickerPropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void CTickerPropPage::DoDataExchange(CDataExchange& dx)
{
    ExchangeSettings(dx);
    dx.ComboIndex(kLanguageCombo, m_nLanguage);
}

void CTickerPropPage::OnInitDialog()
{
    m_controls.SetItems(kLanguageCombo, { "English", "French", "Dutch", "Italian", "Swedish", "German", "Portuguese", "Spanish" });
    UpdateData(false);
    PaintSwatches();
    UpdateControls();
    m_nLanguage = Settings().m_nDateLanguage;
    m_controls.SetSelection(kLanguageCombo, m_nLanguage);
    FillDateFormats();
    FillTimeFormats();
    m_controls.SetRange(kSpeedSpin, 1, 10);
    m_bOpened = true;
}

void CTickerPropPage::FillDateFormats()
{
    std::vector<std::string> items;
    for (int i = 0; i < kDateFormats; ++i)
        items.push_back(m_context.m_services.FormatMarqueeDate(i, Settings().m_nDateLanguage));
    m_controls.SetItems(kDateCombo, std::move(items));
    m_controls.SetSelection(kDateCombo, Settings().m_nDateFormat);
}

void CTickerPropPage::FillTimeFormats()
{
    std::vector<std::string> items;
    for (int i = 0; i < kTimeFormats; ++i)
        items.push_back(m_context.m_services.FormatMarqueeTime(i, Settings().m_nDateLanguage));
    m_controls.SetItems(kTimeCombo, std::move(items));
    m_controls.SetSelection(kTimeCombo, Settings().m_nTimeFormat);
}

void CTickerPropPage::PaintSwatches()
{
    m_controls.SetColor(kFontSwatch, uint32_t(Settings().m_nFontColor));
    m_controls.SetColor(kBackSwatch, uint32_t(Settings().m_nBackColor));
}

void CTickerPropPage::UpdateControls()
{
    bool shown = m_values.m_bShowTicker != 0;
    for (int id : m_controls.Ids()) {
        if (id != kShowTicker)
            m_controls.Enable(id, shown);
    }
    if (!shown)
        return;
    for (int id : { kDateLabel, kDateCombo, kLanguageLabel, kLanguageCombo })
        m_controls.Enable(id, m_values.m_bShowDate == 1);
    for (int id : { kTimeLabel, kTimeCombo })
        m_controls.Enable(id, m_values.m_bShowTime == 1);
    m_controls.Enable(kPersonalEdit, m_values.m_bShowPersonalMessage == 1);
    m_controls.Enable(kRemoteEdit, m_values.m_bShowRemoteMessage == 1);
    m_controls.Enable(kSelectURL, m_values.m_bShowRemoteMessage == 1);
    for (int id : { kSpeedLabel, kSpeedEdit, kSpeedSpin })
        m_controls.Enable(id, m_values.m_bUseMovement == 0);
}

void CTickerPropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    bool isCheckBox = std::find(std::begin(kCheckBoxes), std::end(kCheckBoxes), id) != std::end(kCheckBoxes);
    if ((clicked && isCheckBox) || (code == Notify::SelChange && (id == kDateCombo || id == kTimeCombo))) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if (id == kLanguageCombo && code == Notify::SelChange) {
        SetModified();
        UpdateData(true);
        Settings().m_nDateLanguage = m_nLanguage;
        FillDateFormats();
        UpdateControls();
    } else if ((id == kPersonalEdit || id == kRemoteEdit) && code == Notify::Changed) {
        SetModified();
        UpdateData(true);
    } else if (id == kSpeedEdit && code == Notify::Changed) {
        SetModified();
        if (m_bOpened)
            UpdateData(true);
    } else if (id == kFont && clicked) {
        SelectFont();
    } else if (id == kFontColor && clicked) {
        ChooseColour(&CSettingsRecord::m_nFontColor);
    } else if (id == kBackColor && clicked) {
        ChooseColour(&CSettingsRecord::m_nBackColor);
    } else if (id == kSelectURL && clicked) {
        SelectURL();
    }
}

void CTickerPropPage::SelectFont()
{
    CSettingsRecord& s = Settings();
    platform::FontChoice font { s.m_strFaceName, s.m_nHeight, s.m_nWeight, s.m_nItalic != 0, s.m_nUnderline != 0 };
    if (m_context.m_dialogs.ChooseFont(font)) {
        s.m_strFaceName = font.faceName.substr(0, CSettingsRecord::kFaceNameMax);
        s.m_nHeight = font.height;
        s.m_nWeight = font.weight;
        s.m_nItalic = font.italic ? 255 : 0;
        s.m_nUnderline = font.underline ? 1 : 0;
    }
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::ChooseColour(int32_t CSettingsRecord::* colour)
{
    uint32_t chosen = uint32_t(Settings().*colour);
    if (m_context.m_dialogs.ChooseColor(chosen)) {
        Settings().*colour = int32_t(chosen);
        if (colour == &CSettingsRecord::m_nFontColor)
            m_values.m_nFontColor = int32_t(chosen);
    }
    PaintSwatches();
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::SelectURL()
{
    CSelectRemoteURL dialog(m_context, "Remote text message", "Please enter the URL of the remote text message:", m_values.m_strRemoteMessage);
    if (dialog.DoModal() == platform::IDOK)
        m_controls.SetText(kRemoteEdit, dialog.m_strURL);
    SetModified();
    UpdateData(true);
}

void CTickerPropPage::RefreshFromSettings()
{
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
