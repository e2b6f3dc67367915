/*
 * Keeps a link label's address, colours, underline mode and hover and visited state. After each
 * change, Repaint pushes the resulting colour and underline into the label's control. A click
 * opens the address through the services: success marks the link visited, and failure beeps and
 * shows a message built by FailureText.
 */
#include "saver/config/HyperLink.h"

namespace qor {

CHyperLink::CHyperLink(CConfigContext& context, platform::DialogControls& controls, int controlId)
    : m_context(context)
    , m_controls(controls)
    , m_id(controlId)
{
}

void CHyperLink::SetURL(std::string url)
{
    m_strURL = std::move(url);
    // A label that already has text keeps it; only an empty label shows the address.
    if (m_controls.Text(m_id).empty())
        m_controls.SetText(m_id, m_strURL);
    m_controls.SetTooltip(m_id, m_strURL);
    Repaint();
}

void CHyperLink::SetColours(uint32_t link, uint32_t visited, uint32_t hover)
{
    m_crLink = link;
    m_crVisited = visited;
    m_crHover = hover;
    Repaint();
}

void CHyperLink::SetVisited(bool visited)
{
    m_bVisited = visited;
    Repaint();
}

void CHyperLink::SetUnderline(int mode)
{
    m_nUnderline = mode;
    Repaint();
}

void CHyperLink::OnMouseEnter()
{
    m_bOver = true;
    Repaint();
}

void CHyperLink::OnMouseLeave()
{
    m_bOver = false;
    Repaint();
}

uint32_t CHyperLink::TextColor() const
{
    // Hover outranks visited, which outranks the plain link colour.
    return m_bOver ? m_crHover : m_bVisited ? m_crVisited : m_crLink;
}

bool CHyperLink::Underlined() const
{
    // Hover mode underlines only while the pointer is over the label, and kUnderlineNever never
    // underlines.
    return m_nUnderline == kUnderlineAlways || (m_nUnderline == kUnderlineHover && m_bOver);
}

void CHyperLink::Repaint()
{
    m_controls.SetColor(m_id, TextColor());
    m_controls.SetUnderline(m_id, Underlined());
}

void CHyperLink::OnClicked()
{
    // The hover look is dropped before opening, so the repaint that follows uses the visited or
    // link colour.
    m_bOver = false;
    int result = m_context.m_services.OpenAddress(m_strURL);
    // Results above 32 count as success; 32 and below are explained by FailureText.
    if (result > 32) {
        SetVisited(true);
        return;
    }
    Repaint();
    m_context.m_dialogs.Beep();
    m_context.m_dialogs.MessageBox(FailureText(result), "Qorvane", platform::MessageIcon::Warning);
}

std::string CHyperLink::FailureText(int code)
{
    std::string reason;
    switch (code) {
    case 0: reason = "The operating system is out\nof memory or resources."; break;
    case 2: reason = "The specified file was not found."; break;
    case 3: reason = "The specified path was not found."; break;
    case 5: reason = "The operating system denied\naccess to the specified file."; break;
    case 8: reason = "There was not enough memory to complete the operation."; break;
    case 11: reason = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: reason = "A sharing violation occurred. "; break;
    case 27: reason = "The filename association is\nincomplete or invalid."; break;
    case 28: reason = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: reason = "The DDE transaction failed."; break;
    case 30: reason = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."; break;
    case 31: reason = "There is no application associated\nwith the given filename extension."; break;
    case 32: reason = "The specified dynamic-link library was not found."; break;
    // Codes outside the table are shown by number: 40 gives "Unknown Error (40) occurred.".
    default: reason = "Unknown Error (" + std::to_string(code) + ") occurred."; break;
    }
    return "Unable to open hyperlink:\n\n" + reason;
}

} // namespace qor
