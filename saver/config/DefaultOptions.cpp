#include "saver/config/DefaultOptions.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

constexpr int kSizeCombo = 1003, kFloat = 1017, kRandom = 1018, kCentered = 1019;
constexpr int kSlider = 1026, kSpeedLabel = 1027, kSpeedEdit = 1038, kMovementGroup = 1189;
constexpr int kShrink = 1158, kStretch = 1028, kCustomError = 1156, kErrorLabel = 1157, kErrorEdit = 1000;
constexpr int kSelect = 1140, kIgnoreMouse = 1126, kIPP = 1155, kOneMonitor = 1191;


} // namespace

CDefaultOptions::CDefaultOptions(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

int32_t* CDefaultOptions::ChosenSpeed()
{
    if (m_values.m_nMovement == 0)
        return &m_values.m_nFloatSpeed;
    if (m_values.m_nMovement == 1)
        return &m_values.m_nRandomSpeed;
    return nullptr;
}

void CDefaultOptions::DoDataExchange(CDataExchange& dx)
{
    // The speed edit only shows the chosen movement's speed: the table has it validated, and the
    // slider and text handlers store it, so switching movements never copies one speed onto the other.
    ExchangeSettings(dx);
}

void CDefaultOptions::OnInitDialog()
{
    m_controls.SetItems(kSizeCombo, { "Full screen", "3/4 Screen", "1/2 Screen", "1/4 Screen" });
    UpdateData(false);
    m_nMonitors = m_context.m_facts.m_nMonitorCount;
    m_controls.SetRange(kSlider, 0, 100);
    m_controls.SetTickFrequency(kSlider, 25);
    UpdateControls();
    m_bOpened = true;
}

void CDefaultOptions::UpdateControls()
{
    const CConfigFacts& facts = m_context.m_facts;
    bool showIPP = !facts.m_bWindows9x && facts.m_nWindowsMajorVersion >= 5;
    m_controls.Show(kIPP, showIPP);
    if (showIPP)
        m_controls.Enable(kIPP, m_context.m_services.IsScreenSaverSecure());
    m_controls.Enable(kOneMonitor, m_nMonitors != 1);

    bool sized = m_values.m_nDefaultSize != 0;
    for (int id : { kMovementGroup, kFloat, kRandom, kCentered })
        m_controls.Enable(id, sized);
    for (int id : { kSpeedLabel, kSlider, kSpeedEdit })
        m_controls.Enable(id, sized && m_values.m_nMovement != 2);

    if (int32_t* speed = ChosenSpeed())
        m_controls.SetPosition(kSlider, *speed);
    m_controls.SetText(kSpeedEdit, std::to_string(m_controls.Position(kSlider)));

    for (int id : { kErrorLabel, kErrorEdit, kSelect })
        m_controls.Enable(id, m_values.m_bDispCustErrorMsg != 0);
}

void CDefaultOptions::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    if ((id == kSizeCombo && code == Notify::SelChange) || (clicked && (id == kFloat || id == kRandom || id == kCentered || id == kCustomError))) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if ((clicked && (id == kShrink || id == kStretch || id == kIgnoreMouse || id == kIPP || id == kOneMonitor))
        || (id == kErrorEdit && code == Notify::Changed)) {
        SetModified();
        UpdateData(true);
    } else if (id == kSpeedEdit && code == Notify::Changed) {
        m_controls.SetPosition(kSlider, ReadSignedNumber(m_controls.Text(kSpeedEdit)));
        if (int32_t* speed = ChosenSpeed())
            *speed = m_controls.Position(kSlider);
        SetModified();
    } else if (id == kSpeedEdit && code == Notify::KillFocus) {
        SetModified();
        UpdateData(true);
    } else if (id == kSlider && code == Notify::Scroll) {
        m_controls.SetText(kSpeedEdit, std::to_string(m_controls.Position(kSlider)));
        if (int32_t* speed = ChosenSpeed())
            *speed = m_controls.Position(kSlider);
        SetModified();
        UpdateData(true);
    } else if (id == kSelect && clicked) {
        SelectErrorPage();
    }
}

void CDefaultOptions::SelectErrorPage()
{
    platform::FileRequest request;
    request.title = "Error Page Location";
    request.filters = { { "HTML Files (*.html;*.htm)", "*.html;*.htm" } };
    request.initialDirectory = Settings().m_strLastSaveListDir;
    std::optional<std::string> path = m_context.m_dialogs.ChooseFile(request);
    if (!path)
        return;
    Settings().m_strLastSaveListDir = FolderOfPath(*path);
    if (path->empty())
        return;
    m_controls.SetText(kErrorEdit, *path);
    SetModified();
    UpdateData(true);
}

void CDefaultOptions::RefreshFromSettings()
{
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
