/*
 * Builds GTK widgets for a dialog from a DialogLogic's template and keeps the two in step in both
 * directions. Build places every control in a GtkLayout at positions converted from dialog units
 * through the measured font, and keeps the controls the logic addresses by id, which each of their
 * widgets also carries as object data. State flows down through ControlChanged, which calls Show
 * with m_updating raised so the signals GTK emits while being updated are ignored. User actions
 * flow up through the static signal handlers, most of them through Relay. Typed text is batched in
 * m_typedEdits and sent from a high-priority idle, or sooner by CommitEdits, so it reaches the
 * logic before any later action.
 */
#include "platform/linux/config/DialogView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qor::platform {

namespace {

// Object-data key under which widgets, inner widgets, spin arrows, toggle renderers and selections
// store their control id; IdOf reads it back, and 0 means none was set.
constexpr const char* kIdKey = "qorvane-control-id";

// A static text whose box holds one line of the dialog font (eight units) with room to spare but
// not two.
constexpr int kOneLineUnits = 12;

// Turns a colour whose lowest byte is red, then green, then blue into a markup colour: 0x00336699
// gives "#996633". The buffer holds the '#', six digits and the terminator.
std::string ColourMarkup(uint32_t colorRef)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
    return text;
}

// Upper bound, in dialog units, on a combo box's height; Build applies it.
constexpr int kComboHeight = 13;

// Column indices of a list view's store; kColumnCount is the number of columns and must stay last.
enum ListColumn { kColumnChecked, kColumnName, kColumnLocation, kColumnCount };

// The layouts are measured for a small dialog font and compact controls: the dialogs ask GTK's
// theme for the same, once per screen.
void InstallDialogStyle()
{
    // Set only once a screen exists: without a default screen the function returns early and a
    // later call tries again.
    static bool installed = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (installed || !screen)
        return;
    installed = true;
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(),
        ".qor-dialog { font-size: 9pt; }"
        ".qor-dialog entry { min-height: 0; padding: 1px 4px; }"
        ".qor-dialog button { min-height: 0; min-width: 0; padding: 1px 6px; }"
        ".qor-dialog button.qor-spin { padding: 0; }"
        ".qor-dialog button.qor-multiline { padding: 1px 2px; }"
        ".qor-dialog tab { padding: 2px 6px; }"
        ".qor-dialog scale { padding-top: 0; padding-bottom: 0; }"
        ".qor-dialog combobox button { padding: 0 4px; }"
        ".qor-dialog checkbutton, .qor-dialog radiobutton { min-height: 0; padding: 0; }",
        -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The label of a button that may take several lines: it wraps, centred, within the button's width.
void WrapButtonLabel(GtkWidget* widget)
{
    // Recurses through containers because a button may hold its label inside one, as when it shows
    // an image; every label found is wrapped.
    if (GTK_IS_LABEL(widget)) {
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        // A maximum of one character keeps the label from asking for more width than the button
        // gives it; wrapping then fills the real width.
        gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
        gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { WrapButtonLabel(child); }, nullptr);
    }
}

} // namespace

// Turns '&' mnemonics into GTK's '_' ones: "&&" becomes a literal '&', a lone '&' marks the next
// letter and '_' is doubled so it shows as itself. "Save && E&xit_now" becomes "Save &
// E_xit__now", and a trailing '&' becomes a trailing '_'.
std::string MnemonicText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            } else {
                out.push_back('_');
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A themed image that falls back to the symbolic variant of the icon when the theme has no plain
// one, the plain name being tried first.
GtkWidget* ThemedImage(const char* name, GtkIconSize size)
{
    std::string symbolic = std::string(name) + "-symbolic";
    const char* names[] = { name, symbolic.c_str() };
    GObjectPtr<GIcon> icon(g_themed_icon_new_from_names(const_cast<char**>(names), 2));
    return gtk_image_new_from_gicon(icon.get(), size);
}

DialogView::DialogView(DialogLogic& logic)
    : m_logic(logic)
    , m_controls(logic.Controls())
{
    // Widgets are built before the observer is set, so no ControlChanged arrives while m_widgets
    // is still being filled.
    Build();
    m_controls.SetObserver(this);
}

// A pending idle commit holds this pointer, so it is removed before the view goes, and the
// controls are told to stop calling back.
DialogView::~DialogView()
{
    if (m_commitSource)
        g_source_remove(m_commitSource);
    m_controls.SetObserver(nullptr);
}

// Null for an id with no widget, such as a control the logic does not know.
GtkWidget* DialogView::WidgetOf(int id) const
{
    auto found = m_widgets.find(id);
    return found == m_widgets.end() ? nullptr : found->second.widget;
}

// 0 when the widget carries no id, as the controls the logic does not address do.
int DialogView::IdOf(GtkWidget* widget) const
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kIdKey));
}

// Passes one user action to the logic. While the view is updating itself the action is GTK's echo
// of that update and is dropped.
void DialogView::Relay(std::function<void()> action)
{
    if (m_updating)
        return;
    // What was typed reaches the logic before anything the user did after it.
    CommitEdits();
    action();
}

// Raises the updating counter and discards typed text not yet sent, so it never reaches the logic;
// Relay and CommitEdits pass nothing on while the counter stays raised.
void DialogView::Freeze()
{
    ++m_updating;
    m_typedEdits.clear();
}

// Sends each queued edit as the entry's current text, so several changes to one field go out as
// one. The pending idle is cancelled because it would find nothing left to send.
void DialogView::CommitEdits()
{
    if (m_commitSource) {
        g_source_remove(m_commitSource);
        m_commitSource = 0;
    }
    // Checked every round because the logic's answer to one edit may freeze the view, and then the
    // rest are not sent. Each id is erased before it is sent, so a re-entrant call does not send
    // it twice.
    while (!m_typedEdits.empty() && !m_updating) {
        int id = *m_typedEdits.begin();
        m_typedEdits.erase(m_typedEdits.begin());
        if (GtkWidget* widget = WidgetOf(id))
            m_controls.UserType(id, gtk_entry_get_text(GTK_ENTRY(widget)));
    }
}

// Makes the layout area, measures the font in it, then makes and places each template control in
// order. Controls with an id the logic has get an id tag and an entry in m_widgets; the rest keep
// what the template gave them and are never updated.
void DialogView::Build()
{
    const DialogTemplate& layout = m_logic.Layout();
    InstallDialogStyle();
    // A layout rather than a fixed box: the dialog asks for the size of its template and no more,
    // whatever its labels would like, and places each control at its own size.
    m_area.reset(GTK_WIDGET(g_object_ref_sink(gtk_layout_new(nullptr, nullptr))));
    // The style class comes before MeasureFont so that the font measured is the 9pt one the dialog
    // style sets.
    gtk_style_context_add_class(gtk_widget_get_style_context(m_area.get()), "qor-dialog");
    MeasureFont();
    gtk_widget_set_size_request(m_area.get(), PxX(layout.width), PxY(layout.height));
    gtk_layout_set_size(GTK_LAYOUT(m_area.get()), guint(PxX(layout.width)), guint(PxY(layout.height)));

    // Consecutive radio buttons with the same radioGroup share one GTK group, and a different
    // value starts a new one. Radios the logic does not know count as group 0.
    GSList* radioGroup = nullptr;
    int currentGroup = -1;
    int previousId = 0;
    for (const ControlTemplate& control : layout.controls) {
        Control made;
        bool addressed = control.id != -1 && m_controls.Has(control.id);
        // A spin's buddy is the last addressed control placed before it in the template.
        if (control.kind == ControlKind::Spin)
            made.buddy = previousId;
        GtkWidget* widget = MakeWidget(control, made);
        if (!widget)
            continue;
        made.widget = widget;
        if (control.kind == ControlKind::RadioButton) {
            int group = addressed ? m_controls.State(control.id).radioGroup : 0;
            if (group != currentGroup) {
                radioGroup = nullptr;
                currentGroup = group;
            }
            // Joined to the group so far, then the group list is read back because adding a member
            // changes it.
            gtk_radio_button_set_group(GTK_RADIO_BUTTON(widget), radioGroup);
            radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        }
        // A combo box's height in a layout includes its dropped-down list.
        int height = control.kind == ControlKind::ComboBox ? std::min(control.height, kComboHeight) : control.height;
        // Both edges from the template, so that controls that touch there never overlap in pixels.
        gtk_widget_set_size_request(widget, PxX(control.x + control.width) - PxX(control.x), PxY(control.y + height) - PxY(control.y));
        // Placed at the same rounded edge used for its size: with a character width of 7, x 5 and
        // width 10 give pixels 9 to 26, 17 wide, and a neighbour at x 15 starts at 26.
        gtk_layout_put(GTK_LAYOUT(m_area.get()), widget, PxX(control.x), PxY(control.y));
        // No-show-all keeps a show-all on the window from revealing controls the template or the
        // logic hides.
        gtk_widget_set_no_show_all(widget, TRUE);
        // Only controls the logic knows are tagged and kept; an inner widget gets the same tag so
        // that its own signals map to the control.
        if (addressed) {
            g_object_set_data(G_OBJECT(widget), kIdKey, GINT_TO_POINTER(control.id));
            if (made.inner)
                g_object_set_data(G_OBJECT(made.inner), kIdKey, GINT_TO_POINTER(control.id));
            m_widgets[control.id] = std::move(made);
            previousId = control.id;
        }
        // The template's visibility; Show then replaces it with the logic's state for every kept
        // control.
        gtk_widget_set_visible(widget, !control.HasStyle("NOT WS_VISIBLE"));
    }
    // Counter raised so the signals GTK emits while Show fills in values are not taken for user
    // input.
    ++m_updating;
    for (auto& [id, control] : m_widgets)
        Show(id, control);
    --m_updating;
    gtk_widget_show(m_area.get());
}

// Needs m_area to exist with its style class. Sets the average character width and the line height
// that PxX and PxY scale by, both kept at least 1.
void DialogView::MeasureFont()
{
    // The font the dialog's style gives its controls, measured as the desktop the layouts were
    // written for measures its dialog font: over the 52 letters of the alphabet.
    GObjectPtr<PangoLayout> sample(
        gtk_widget_create_pango_layout(m_area.get(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(sample.get(), &width, &height);
    // A sample 364 pixels wide gives a character width of 7.0.
    m_charWidth = std::max(1.0, width / 52.0);
    m_lineHeight = std::max(1, height);
}

// Horizontal dialog units are quarters of the average character width: with 7.0, 10 units are
// 17.5, rounded to 18 pixels.
int DialogView::PxX(int units) const
{
    return int(std::lround(units * m_charWidth / 4));
}

// Vertical units are eighths of the line height: with a line height of 16, 12 units are 24 pixels.
int DialogView::PxY(int units) const
{
    return int(std::lround(units * m_lineHeight / 8));
}

// Creates the widget for one template control and connects its signals with the view as their
// data, filling in made's inner widget, store or multiline flag where the kind has one. If no
// widget is made, Build skips the control.
GtkWidget* DialogView::MakeWidget(const ControlTemplate& control, Control& made)
{
    GtkWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Static:
        if (control.HasStyle("SS_NOTIFY")) {
            // A link: a label in an event box, so that it can take clicks and the pointer.
            made.inner = gtk_label_new(control.text.c_str());
            gtk_label_set_xalign(GTK_LABEL(made.inner), 0);
            widget = gtk_event_box_new();
            gtk_container_add(GTK_CONTAINER(widget), made.inner);
            gtk_widget_show(made.inner);
            gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
            g_signal_connect(widget, "button-press-event", G_CALLBACK(OnLinkPress), this);
            g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnLinkCrossing), this);
            g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnLinkCrossing), this);
            // The cursor can be set only once the event box has its own GDK window, which exists
            // from realize on.
            g_signal_connect(widget, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                GObjectPtr<GdkCursor> hand(gdk_cursor_new_from_name(gtk_widget_get_display(w), "pointer"));
                gdk_window_set_cursor(gtk_widget_get_window(w), hand.get());
            }), nullptr);
        } else if (control.text.empty() && control.HasStyle("WS_BORDER")) {
            widget = gtk_drawing_area_new();
            g_signal_connect(widget, "draw", G_CALLBACK(OnSwatchDraw), this);
        } else {
            widget = gtk_label_new_with_mnemonic(MnemonicText(control.text).c_str());
            if (control.height >= kOneLineUnits) {
                // A paragraph wraps inside its box and asks for no more width than the box.
                gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
                gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
            } else if (control.text.empty()) {
                // One line the program fills (a result, a time): what does not fit ends in an
                // ellipsis, the whole text in its tooltip, and the dialog keeps its size.
                gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
                gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
            }
            // Right, then centre, then left alignment from the template's style; the text sits at
            // the top of its box.
            gtk_label_set_xalign(GTK_LABEL(widget), control.HasStyle("SS_RIGHT") ? 1.0f : control.HasStyle("SS_CENTER") ? 0.5f : 0.0f);
            gtk_label_set_yalign(GTK_LABEL(widget), 0);
        }
        break;
    case ControlKind::GroupBox:
        widget = gtk_frame_new(control.text.c_str());
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        widget = gtk_button_new_with_mnemonic(MnemonicText(control.text).c_str());
        if (control.HasStyle("BS_MULTILINE")) {
            made.multiline = true;
            gtk_style_context_add_class(gtk_widget_get_style_context(widget), "qor-multiline");
            WrapButtonLabel(widget);
        }
        // The default button is remembered in m_defaultButton and allowed to become the window's
        // default.
        if (control.kind == ControlKind::DefPushButton) {
            gtk_widget_set_can_default(widget, TRUE);
            m_defaultButton = widget;
        }
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
        break;
    case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_mnemonic(MnemonicText(control.text).c_str());
        // A multiline check box wraps its own label within its width.
        if (control.HasStyle("BS_MULTILINE")) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
            if (GTK_IS_LABEL(label)) {
                gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
                gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
            }
        }
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
        break;
    case ControlKind::RadioButton:
        // Made without a group; Build puts it in one.
        widget = gtk_radio_button_new_with_mnemonic(nullptr, MnemonicText(control.text).c_str());
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
        break;
    case ControlKind::Edit:
        widget = gtk_entry_new();
        if (control.HasStyle("ES_PASSWORD"))
            gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
        // One character of natural width, so the entry takes the width the template gives it and
        // no more.
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
        g_signal_connect(widget, "changed", G_CALLBACK(OnEditChanged), this);
        g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), this);
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), this);
        g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), this);
        break;
    case ControlKind::ComboBox:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), this);
        break;
    case ControlKind::Slider:
        // A fixed 0 to 100 range until Show sets the control's own range.
        widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleChanged), this);
        break;
    case ControlKind::Spin: {
        // Up and down arrows that step the edit before them.
        widget = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        for (int direction : { 1, -1 }) {
            GtkWidget* arrow = gtk_button_new_from_icon_name(direction > 0 ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
            if (GtkWidget* image = gtk_button_get_image(GTK_BUTTON(arrow)))
                gtk_image_set_pixel_size(GTK_IMAGE(image), 8);
            gtk_style_context_add_class(gtk_widget_get_style_context(arrow), "qor-spin");
            // The arrows never take focus, so stepping leaves the focus where it was.
            gtk_widget_set_can_focus(arrow, FALSE);
            // Each arrow carries its step and the spin's id, and its handler steps the buddy
            // through Spin.
            g_object_set_data(G_OBJECT(arrow), "qorvane-step", GINT_TO_POINTER(direction));
            g_object_set_data(G_OBJECT(arrow), kIdKey, GINT_TO_POINTER(control.id));
            g_signal_connect(arrow, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
                auto* view = static_cast<DialogView*>(self);
                int id = view->IdOf(GTK_WIDGET(button));
                int step = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "qorvane-step"));
                view->Spin(id, step);
            }), this);
            gtk_box_pack_start(GTK_BOX(widget), arrow, TRUE, TRUE, 0);
            gtk_widget_show(arrow);
        }
        break;
    }
    case ControlKind::ListView: {
        // Three columns, the check, the name and the location, in ListColumn order.
        made.store.reset(gtk_list_store_new(kColumnCount, G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING));
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(made.store.get()));
        made.inner = view;
        GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
        g_signal_connect(toggle, "toggled", G_CALLBACK(OnRowToggled), this);
        // The toggle signal names only the renderer, so the renderer holds the control id itself.
        g_object_set_data(G_OBJECT(toggle), kIdKey, GINT_TO_POINTER(control.id));
        GtkTreeViewColumn* nameColumn = gtk_tree_view_column_new();
        gtk_tree_view_column_set_title(nameColumn, "Page/Image Name");
        gtk_tree_view_column_pack_start(nameColumn, toggle, FALSE);
        gtk_tree_view_column_add_attribute(nameColumn, toggle, "active", kColumnChecked);
        GtkCellRenderer* nameText = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(nameColumn, nameText, TRUE);
        gtk_tree_view_column_add_attribute(nameColumn, nameText, "text", kColumnName);
        gtk_tree_view_column_set_resizable(nameColumn, TRUE);
        // The name column starts at a third of the control's pixel width and can be resized.
        gtk_tree_view_column_set_fixed_width(nameColumn, PxX(control.width) / 3);
        gtk_tree_view_column_set_sizing(nameColumn, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), nameColumn);
        GtkTreeViewColumn* locationColumn = gtk_tree_view_column_new_with_attributes("Page/Image Location",
            gtk_cell_renderer_text_new(), "text", kColumnLocation, nullptr);
        gtk_tree_view_column_set_resizable(locationColumn, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), locationColumn);
        g_signal_connect(view, "row-activated", G_CALLBACK(OnRowActivated), this);
        g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed", G_CALLBACK(OnSelectionChanged), this);
        // The selection object also carries the id, because its changed signal names only the
        // selection.
        g_object_set_data(G_OBJECT(gtk_tree_view_get_selection(GTK_TREE_VIEW(view))), kIdKey, GINT_TO_POINTER(control.id));
        // Files dropped from the file manager become entries.
        static const GtkTargetEntry kUris[] = { { const_cast<gchar*>("text/uri-list"), 0, 0 } };
        gtk_drag_dest_set(view, GTK_DEST_DEFAULT_ALL, kUris, 1, GDK_ACTION_COPY);
        g_signal_connect(view, "drag-data-received", G_CALLBACK(OnDragReceived), this);
        // The scrolled window is the placed widget; the tree view is the inner one that Build tags
        // and FocusChanged focuses.
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(widget), view);
        gtk_widget_show(view);
        break;
    }
    case ControlKind::Icon:
        // A fixed themed screen-saver icon at dialog size.
        widget = gtk_image_new_from_icon_name("preferences-desktop-screensaver", GTK_ICON_SIZE_DIALOG);
        break;
    case ControlKind::Bitmap:
        // An empty image; nothing in this view sets its content.
        widget = gtk_image_new();
        break;
    }
    return widget;
}

// Observer callback from the controls: redraws one control from its state with the counter raised,
// so GTK's echoes are ignored. Ids without a widget are ignored.
void DialogView::ControlChanged(int id)
{
    auto found = m_widgets.find(id);
    if (found == m_widgets.end())
        return;
    ++m_updating;
    Show(id, found->second);
    --m_updating;
}

// Moves the keyboard focus to the control's inner widget when it has one, such as a list's tree
// view or a link's label.
void DialogView::FocusChanged(int id)
{
    if (GtkWidget* widget = WidgetOf(id)) {
        auto found = m_widgets.find(id);
        gtk_widget_grab_focus(found->second.inner ? found->second.inner : widget);
    }
}

// Copies one control's state onto its widget: sensitivity and visibility always, then what its
// kind shows. Its callers raise m_updating first.
void DialogView::Show(int id, Control& control)
{
    const ControlState& state = m_controls.State(id);
    GtkWidget* widget = control.widget;
    gtk_widget_set_sensitive(widget, state.enabled);
    gtk_widget_set_visible(widget, state.visible);
    switch (state.kind) {
    case ControlKind::Static:
        if (control.inner) {
            // A link's text is escaped into a span, so characters such as '<' or '&' in it show as
            // themselves; a negative colour leaves the theme's colour.
            std::string markup = "<span";
            if (state.color >= 0)
                markup += " foreground=\"" + ColourMarkup(uint32_t(state.color)) + "\"";
            if (state.underline)
                markup += " underline=\"single\"";
            char* escaped = g_markup_escape_text(state.text.c_str(), -1);
            markup += ">" + std::string(escaped) + "</span>";
            g_free(escaped);
            gtk_label_set_markup(GTK_LABEL(control.inner), markup.c_str());
            // A link's tooltip is its address, or its text until it has one.
            const std::string& tip = state.tooltip.empty() ? state.text : state.tooltip;
            gtk_widget_set_tooltip_text(widget, tip.empty() ? nullptr : tip.c_str());
        } else if (GTK_IS_LABEL(widget)) {
            // Plain labels take the text with mnemonics; only an ellipsized one also gets the full
            // text as its tooltip.
            gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), MnemonicText(state.text).c_str());
            if (gtk_label_get_ellipsize(GTK_LABEL(widget)) != PANGO_ELLIPSIZE_NONE)
                gtk_widget_set_tooltip_text(widget, state.text.empty() ? nullptr : state.text.c_str());
        } else {
            // A swatch: a redraw makes OnSwatchDraw pick up the colour.
            gtk_widget_queue_draw(widget);
        }
        break;
    case ControlKind::GroupBox:
        gtk_frame_set_label(GTK_FRAME(widget), state.text.c_str());
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        gtk_button_set_label(GTK_BUTTON(widget), MnemonicText(state.text).c_str());
        // Underline use is set again with each label, so the '_' from MnemonicText marks the
        // access key.
        gtk_button_set_use_underline(GTK_BUTTON(widget), TRUE);
        // The shield image is added or removed only when the shield state changes, so an unchanged
        // button keeps its image.
        if (state.shield && !gtk_button_get_image(GTK_BUTTON(widget))) {
            gtk_button_set_image(GTK_BUTTON(widget), ThemedImage("security-high", GTK_ICON_SIZE_BUTTON));
            gtk_button_set_always_show_image(GTK_BUTTON(widget), TRUE);
        } else if (!state.shield && gtk_button_get_image(GTK_BUTTON(widget))) {
            gtk_button_set_image(GTK_BUTTON(widget), nullptr);
        }
        // A new label or image gives the button a new label widget.
        if (control.multiline)
            WrapButtonLabel(widget);
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        gtk_button_set_label(GTK_BUTTON(widget), MnemonicText(state.text).c_str());
        // Any nonzero check value shows as active.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), state.check != 0);
        break;
    case ControlKind::Edit:
        // The entry is rewritten only when its text differs from the logic's.
        if (gtk_entry_get_text(GTK_ENTRY(widget)) != state.text)
            gtk_entry_set_text(GTK_ENTRY(widget), state.text.c_str());
        // A maxChars of 0 leaves the entry without a limit, since GTK treats 0 that way.
        gtk_entry_set_max_length(GTK_ENTRY(widget), int(state.maxChars));
        break;
    case ControlKind::ComboBox: {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        // The items are compared first, and the list is rebuilt only when the count or any text
        // differs.
        bool same = gtk_tree_model_iter_n_children(model, nullptr) == int(state.items.size());
        for (size_t i = 0; same && i < state.items.size(); ++i) {
            GtkTreeIter iter;
            gchar* text = nullptr;
            // An item that cannot be read leaves text null, which counts as a difference.
            if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, int(i)))
                gtk_tree_model_get(model, &iter, 0, &text, -1);
            same = text && state.items[i] == text;
            g_free(text);
        }
        if (!same) {
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& item : state.items)
                gtk_combo_box_text_append_text(combo, item.c_str());
        }
        // A selection of -1 leaves the combo with no active item.
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), state.selection);
        break;
    }
    case ControlKind::Slider: {
        GtkRange* range = GTK_RANGE(widget);
        // The upper bound is kept at least one above the lower, so a range of 5 to 5 becomes 5 to
        // 6.
        gtk_range_set_range(range, state.rangeMin, std::max(state.rangeMin + 1, state.rangeMax));
        gtk_range_set_value(range, state.position);
        gtk_scale_clear_marks(GTK_SCALE(widget));
        // A tick every tickFrequency from the minimum up to the maximum, so 0 to 100 every 25
        // marks 0, 25, 50, 75 and 100. Zero or less gives no ticks, and the loop could not end
        // without this test.
        if (state.tickFrequency > 0) {
            for (int mark = state.rangeMin; mark <= state.rangeMax; mark += state.tickFrequency)
                gtk_scale_add_mark(GTK_SCALE(widget), mark, GTK_POS_BOTTOM, nullptr);
        }
        break;
    }
    case ControlKind::ListView:
        ShowList(id, control);
        break;
    case ControlKind::Spin:
    case ControlKind::Icon:
    case ControlKind::Bitmap:
        break;
    }
}

// Rebuilds the whole store from the rows, each row's first cell as its name and second as its
// location, empty where a row is short; rowChecks gives each row's check.
void DialogView::ShowList(int id, Control& control)
{
    const ControlState& state = m_controls.State(id);
    gtk_list_store_clear(control.store.get());
    for (size_t i = 0; i < state.rows.size(); ++i) {
        const auto& row = state.rows[i];
        GtkTreeIter iter;
        gtk_list_store_append(control.store.get(), &iter);
        gtk_list_store_set(control.store.get(), &iter, kColumnChecked, gboolean(state.rowChecks[i] != 0), kColumnName,
            row.size() > 0 ? row[0].c_str() : "", kColumnLocation, row.size() > 1 ? row[1].c_str() : "", -1);
    }
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(control.inner));
    // A negative selection clears it; otherwise the row is selected and scrolled into view.
    if (state.selection >= 0) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(state.selection, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(control.inner), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    } else {
        gtk_tree_selection_unselect_all(selection);
    }
}

// Steps the spin's buddy edit by one in either direction, within the spin's range, and sends the
// result as if typed. A spin without a buddy does nothing.
void DialogView::Spin(int spinId, int step)
{
    auto found = m_widgets.find(spinId);
    if (found == m_widgets.end() || !found->second.buddy)
        return;
    const ControlState& spin = m_controls.State(spinId);
    int buddy = found->second.buddy;
    char* end = nullptr;
    // Pending typing is sent first, so the step starts from what the field really holds.
    CommitEdits();
    std::string text = m_controls.Text(buddy);
    // Text that is not a number reads as 0; leading digits are read as far as they go.
    long value = std::strtol(text.c_str(), &end, 10);
    // With text "7", step 1 and range 0 to 10 the edit becomes 8; at "10" it stays 10. A maximum
    // below the minimum pins the value to the minimum.
    value = std::clamp(value + step, long(spin.rangeMin), long(std::max(spin.rangeMin, spin.rangeMax)));
    Relay([&] { m_controls.UserType(buddy, std::to_string(value)); });
}

// A push button's click; a button the logic does not address reports id 0.
void DialogView::OnClicked(GtkButton* button, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(GTK_WIDGET(button));
    view->Relay([&] { view->m_controls.UserClick(id); });
}

// Check boxes and radios. GTK raises toggled for changes made in code too, hence the counter test.
void DialogView::OnToggled(GtkToggleButton* button, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(GTK_WIDGET(button));
    if (view->m_updating || !id)
        return;
    bool active = gtk_toggle_button_get_active(button);
    const ControlState& state = view->m_controls.State(id);
    // A radio reports both its neighbour going off and itself going on: only the latter is a click.
    if (state.kind == ControlKind::RadioButton && !active)
        return;
    // A toggle that leaves a check box where the logic already has it is not a click.
    if ((state.check != 0) == active && state.kind == ControlKind::CheckBox)
        return;
    // Relay is not used because the updating test is done above, but typed text still goes first.
    view->CommitEdits();
    view->m_controls.UserClick(id);
    // The logic may keep the box as it was (a disabled or refused click).
    view->ControlChanged(id);
}

void DialogView::OnEditChanged(GtkEditable* editable, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    if (view->m_updating)
        return;
    // Typing over a selection reaches us as two changes, the deletion and then the insertion:
    // the logic hears of the edit once the toolkit has made all of it, as one change.
    view->m_typedEdits.insert(view->IdOf(GTK_WIDGET(editable)));
    // One idle at a time: the first change schedules it, and later ones only join the set.
    if (!view->m_commitSource) {
        // High priority, so the commit runs ahead of default-priority events waiting in the loop.
        view->m_commitSource = g_idle_add_full(G_PRIORITY_HIGH, +[](gpointer data) -> gboolean {
            auto* owner = static_cast<DialogView*>(data);
            // Zeroed before committing so that CommitEdits does not remove the source that is
            // running; returning G_SOURCE_REMOVE ends it.
            owner->m_commitSource = 0;
            owner->CommitEdits();
            return G_SOURCE_REMOVE;
        }, view, nullptr);
    }
}

// The edit's leaving is reported after any typing in it; FALSE lets GTK go on with its own focus
// handling.
gboolean DialogView::OnFocusOut(GtkWidget* widget, GdkEvent*, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(widget);
    // After the toolkit has moved the focus, so that a message box opened here takes it cleanly.
    view->Relay([&] { view->m_controls.UserLeave(id); });
    return FALSE;
}

// Tells the logic where the focus is with the counter raised, so nothing the logic changes in
// reply is echoed back as user input.
gboolean DialogView::OnFocusIn(GtkWidget* widget, GdkEvent*, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    ++view->m_updating;
    view->m_controls.SetFocus(view->IdOf(widget));
    --view->m_updating;
    return FALSE;
}

// Enter in an edit: its text is sent first, then the activation callback, if any, gets the edit's
// id.
void DialogView::OnActivate(GtkEntry* entry, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    view->CommitEdits();
    if (view->m_onActivate)
        view->m_onActivate(view->IdOf(GTK_WIDGET(entry)));
}

// -1 when nothing is chosen. A choice that matches the logic's selection is not sent again.
void DialogView::OnComboChanged(GtkComboBox* combo, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(GTK_WIDGET(combo));
    int index = gtk_combo_box_get_active(combo);
    if (view->m_controls.Selection(id) == index)
        return;
    view->Relay([&] { view->m_controls.UserSelect(id, index); });
}

// The slider's value is rounded to a whole position, 42.6 giving 43, and a position the logic
// already has is not sent.
void DialogView::OnScaleChanged(GtkRange* range, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(GTK_WIDGET(range));
    int position = int(std::lround(gtk_range_get_value(range)));
    if (view->m_controls.Position(id) == position)
        return;
    view->Relay([&] { view->m_controls.UserScroll(id, position); });
}

// Only a single press of the first button counts, so double-click events are ignored. TRUE stops
// further handling of the press.
gboolean DialogView::OnLinkPress(GtkWidget* widget, GdkEventButton* event, gpointer self)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != 1)
        return FALSE;
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(widget);
    view->Relay([&] { view->m_controls.UserClick(id); });
    return TRUE;
}

// Entering the link reports true and leaving it reports false.
gboolean DialogView::OnLinkCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(widget);
    bool over = event->type == GDK_ENTER_NOTIFY;
    view->Relay([&] { view->m_controls.UserHover(id, over); });
    return FALSE;
}

// Paints a swatch: a one-pixel grey border on the half-pixel grid so that it is crisp, then the
// colour inside it, with red in the lowest byte. A negative colour leaves only the border.
gboolean DialogView::OnSwatchDraw(GtkWidget* widget, cairo_t* cr, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(widget);
    if (!id)
        return FALSE;
    const ControlState& state = view->m_controls.State(id);
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    if (state.color >= 0) {
        uint32_t c = uint32_t(state.color);
        cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
        cairo_rectangle(cr, 1, 1, width - 2, height - 2);
        cairo_fill(cr);
    }
    return TRUE;
}

// The path string names the row, "3" for the fourth, and rows outside rowChecks are ignored. The
// flipped check is sent, and the store changes only when the logic's update reaches ShowList.
void DialogView::OnRowToggled(GtkCellRendererToggle* renderer, gchar* path, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), kIdKey));
    int row = std::atoi(path);
    const ControlState& state = view->m_controls.State(id);
    if (row < 0 || size_t(row) >= state.rowChecks.size())
        return;
    bool checked = state.rowChecks[size_t(row)] == 0;
    view->Relay([&] { view->m_controls.UserCheckRow(id, row, checked); });
}

// The list is flat, so the path's first index is the row.
void DialogView::OnRowActivated(GtkTreeView* tree, GtkTreePath* path, GtkTreeViewColumn*, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(GTK_WIDGET(tree));
    int row = gtk_tree_path_get_indices(path)[0];
    view->Relay([&] { view->m_controls.UserDoubleClick(id, row); });
}

// -1 when no row is selected; a selection the logic already has, such as one ShowList has just
// set, is not sent.
void DialogView::OnSelectionChanged(GtkTreeSelection* selection, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(selection), kIdKey));
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    int row = -1;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    if (view->m_controls.Selection(id) == row)
        return;
    view->Relay([&] { view->m_controls.UserSelect(id, row); });
}

// Dropped URIs become local file names, any that do not name a local file are left out, and the
// list goes to the logic even when empty.
void DialogView::OnDragReceived(GtkWidget* widget, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer self)
{
    auto* view = static_cast<DialogView*>(self);
    int id = view->IdOf(widget);
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = uris; *uri; ++uri) {
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                paths.emplace_back(path);
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    view->Relay([&] { view->m_controls.UserDropFiles(id, std::move(paths)); });
}

} // namespace qor::platform
