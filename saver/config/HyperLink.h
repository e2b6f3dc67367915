#pragma once

#include "saver/config/ConfigContext.h"

#include <cstdint>
#include <string>

namespace qor {

// A label that behaves like a link: its colours, underline on hover, its address as its tooltip,
// and opening its address.
// Its colour and underline go into the label's control state, which the toolkit draws; the
// toolkit reports the pointer entering and leaving it.
class CHyperLink {
public:
    static constexpr int kUnderlineHover = -1, kUnderlineNever = 0, kUnderlineAlways = 1;
    static constexpr uint32_t kLinkColor = 0xEE0000;    // red 0, green 0, blue 238
    static constexpr uint32_t kVisitedColor = 0x8B1A55; // red 85, green 26, blue 139
    static constexpr uint32_t kHoverColor = 0x0000FF;   // red 255

    CHyperLink(CConfigContext& context, platform::DialogControls& controls, int controlId);

    void SetURL(std::string url);
    const std::string& URL() const { return m_strURL; }
    int Id() const { return m_id; }
    void SetColours(uint32_t link, uint32_t visited, uint32_t hover);
    void SetVisited(bool visited);
    void SetUnderline(int mode);

    void OnMouseEnter();
    void OnMouseLeave();
    // Opens the address; a failure beeps and explains the error.
    void OnClicked();

    uint32_t TextColor() const;
    bool Underlined() const;

    // "Unable to open hyperlink:" and the explanation of an error code.
    static std::string FailureText(int code);

private:
    void Repaint();

    CConfigContext& m_context;
    platform::DialogControls& m_controls;
    int m_id;
    std::string m_strURL;
    uint32_t m_crLink = kLinkColor, m_crVisited = kVisitedColor, m_crHover = kHoverColor;
    bool m_bOver = false;
    bool m_bVisited = false;
    int m_nUnderline = kUnderlineHover;
};

} // namespace qor
