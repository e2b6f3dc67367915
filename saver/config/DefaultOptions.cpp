/*
 * Runs the default-options page. The settings table fills and reads its controls through
 * ExchangeSettings, and UpdateControls then enables, shows and positions controls from the current
 * field values. One slider and one edit share the movement speed, and the command handlers keep
 * the slider, the edit and the chosen movement's speed in step. Commands that change what is
 * enabled read the controls back and rerun UpdateControls; the others only read them back.
 */
#include "saver/config/DefaultOptions.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {



} // namespace

CDefaultOptions::CDefaultOptions(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

// Movement 0 uses the float speed and 1 the random speed. Any other value has no speed of its own
// and gives null, so callers skip storing a speed.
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
    // The list goes in before UpdateData(false) so the combo has entries for the stored index to
    // select.
    m_controls.SetItems(IDC_DISPLAY_SIZE, { "Full screen", "3/4 Screen", "1/2 Screen", "1/4 Screen" });
    UpdateData(false);
    m_nMonitors = m_context.m_facts.m_nMonitorCount;
    // The range is set before UpdateControls positions the slider from the stored speed.
    m_controls.SetRange(IDC_MOVEMENT_SPEED_SLIDER, 0, 100);
    m_controls.SetTickFrequency(IDC_MOVEMENT_SPEED_SLIDER, 25);
    UpdateControls();
    m_bOpened = true;
}

void CDefaultOptions::UpdateControls()
{
    const CConfigFacts& facts = m_context.m_facts;
    // The instant-password box shows only on non-9x systems of major version 5 or later, and it is
    // usable only while the screen saver is secure.
    bool showIPP = !facts.m_bWindows9x && facts.m_nWindowsMajorVersion >= 5;
    m_controls.Show(IDC_INSTANT_PASSWORD, showIPP);
    if (showIPP)
        m_controls.Enable(IDC_INSTANT_PASSWORD, m_context.m_services.IsScreenSaverSecure());
    m_controls.Enable(IDC_ONE_MONITOR, m_nMonitors != 1);

    bool sized = m_values.m_nDefaultSize != 0;
    for (int id : { IDC_MOVEMENT_GROUP, IDC_MOVEMENT_FLOAT, IDC_MOVEMENT_RANDOM, IDC_MOVEMENT_CENTERED })
        m_controls.Enable(id, sized);
    for (int id : { IDC_MOVEMENT_SPEED_LABEL, IDC_MOVEMENT_SPEED_SLIDER, IDC_MOVEMENT_SPEED })
        m_controls.Enable(id, sized && m_values.m_nMovement != 2);

    // With no chosen speed the slider keeps its position, and the edit mirrors whatever the slider
    // shows.
    if (int32_t* speed = ChosenSpeed())
        m_controls.SetPosition(IDC_MOVEMENT_SPEED_SLIDER, *speed);
    m_controls.SetText(IDC_MOVEMENT_SPEED, std::to_string(m_controls.Position(IDC_MOVEMENT_SPEED_SLIDER)));

    for (int id : { IDC_ERROR_PAGE_LABEL, IDC_ERROR_PAGE, IDC_ERROR_PAGE_SELECT })
        m_controls.Enable(id, m_values.m_bDispCustErrorMsg != 0);
}

void CDefaultOptions::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    // These commands change which controls are enabled, so the fields are read back before
    // UpdateControls recomputes them.
    if ((id == IDC_DISPLAY_SIZE && code == Notify::SelChange) || (clicked && (id == IDC_MOVEMENT_FLOAT || id == IDC_MOVEMENT_RANDOM || id == IDC_MOVEMENT_CENTERED || id == IDC_CUSTOM_ERROR))) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if ((clicked && (id == IDC_IMAGE_SHRINK || id == IDC_IMAGE_STRETCH || id == IDC_IGNORE_MOUSE || id == IDC_INSTANT_PASSWORD || id == IDC_ONE_MONITOR
            || id == IDC_KEEP_SITE_DATA))
        || (id == IDC_ERROR_PAGE && code == Notify::Changed)) {
        SetModified();
        UpdateData(true);
    } else if (id == IDC_MOVEMENT_SPEED && code == Notify::Changed) {
        // Typing moves the slider and stores its position without a full read-back, so no
        // validation message appears on each keystroke. Text that is not a number moves the slider
        // to 0. Leaving the edit then reads everything back and validates it.
        m_controls.SetPosition(IDC_MOVEMENT_SPEED_SLIDER, ReadSignedNumber(m_controls.Text(IDC_MOVEMENT_SPEED)));
        if (int32_t* speed = ChosenSpeed())
            *speed = m_controls.Position(IDC_MOVEMENT_SPEED_SLIDER);
        SetModified();
    } else if (id == IDC_MOVEMENT_SPEED && code == Notify::KillFocus) {
        SetModified();
        UpdateData(true);
    } else if (id == IDC_MOVEMENT_SPEED_SLIDER && code == Notify::Scroll) {
        m_controls.SetText(IDC_MOVEMENT_SPEED, std::to_string(m_controls.Position(IDC_MOVEMENT_SPEED_SLIDER)));
        if (int32_t* speed = ChosenSpeed())
            *speed = m_controls.Position(IDC_MOVEMENT_SPEED_SLIDER);
        SetModified();
        UpdateData(true);
    } else if (id == IDC_ERROR_PAGE_SELECT && clicked) {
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
    // The folder is remembered whenever the chooser returns a path, before the check for an empty
    // path.
    Settings().m_strLastSaveListDir = FolderOfPath(*path);
    if (path->empty())
        return;
    // The path goes into the edit first so that the read-back stores it in the field.
    m_controls.SetText(IDC_ERROR_PAGE, *path);
    SetModified();
    UpdateData(true);
}

void CDefaultOptions::RefreshFromSettings()
{
    // Before the page is created there are no controls to fill.
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
