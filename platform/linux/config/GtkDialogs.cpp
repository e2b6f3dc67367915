/*
 * Implements the desktop dialogs on GTK 3. The stock choosers and the message box each run in
 * their own gtk_dialog_run loop and are destroyed before returning. Layout-driven dialogs and the
 * sheet instead run in a nested main loop until their logic reports a non-zero end result. Every
 * entry point first checks m_available, which the constructor sets once from gtk_init_check;
 * without a display the choosers return nothing and modal dialogs end as cancelled. m_windows is a
 * stack of open modal windows: Parent() takes the innermost, and RunModal and RunSheet push their
 * window before running and pop it once the loop ends.
 */
#include "platform/linux/config/GtkDialogs.h"

#include "platform/linux/config/DialogView.h"
#include "platform/linux/config/GtkSheet.h"

#include <algorithm>
#include <cmath>

namespace qor::platform {

namespace {

// Runs a nested main loop until `done` holds; the dialog's window stays modal meanwhile.
template<typename Done>
void RunUntil(Done done)
{
    // With TRUE the iteration blocks until an event is dispatched, so `done` is rechecked after
    // each event instead of spinning; something dispatched by the loop must eventually make it
    // true.
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

// Adds the default extension to a saved name that has none.
std::string WithExtension(std::string path, const std::string& extension)
{
    // An empty extension leaves the name as typed.
    if (extension.empty())
        return path;
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/home/a.b/notes" gets ".txt" appended because its
    // dot precedes the slash, while "report.txt" and ".profile" are kept as they are.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += "." + extension;
    return path;
}

// Connected to "map": if the window came up larger than its default size in either direction, each
// side is cut to the smaller of the two, e.g. 1000×700 with a default of 800×600 becomes 800×600;
// a smaller window is left alone.
void KeepDefaultSize(GtkWidget* window, gpointer)
{
    gint width = 0, height = 0, wantedWidth = 0, wantedHeight = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    gtk_window_get_default_size(GTK_WINDOW(window), &wantedWidth, &wantedHeight);
    if (width > wantedWidth || height > wantedHeight)
        gtk_window_resize(GTK_WINDOW(window), std::min(width, wantedWidth), std::min(height, wantedHeight));
}

// A chooser opens at a comfortable size that the screen holds (the toolkit's own choice, or the
// size it remembered from a larger screen, can be taller than the screen).
void FitToScreen(GtkWidget* dialog, GtkWindow* parent)
{
    GdkDisplay* display = gtk_widget_get_display(dialog);
    // The parent's monitor can only be found once the parent has a GdkWindow; otherwise the
    // primary monitor is used, then the first.
    GdkMonitor* monitor = parent && gtk_widget_get_window(GTK_WIDGET(parent))
        ? gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(parent)))
        : gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    // Ninety percent of the work area, capped at 800×600: a 1366×720 work area gives 800×600 (648
    // capped), a 1024×600 one gives 800×540.
    int width = std::min(800, work.width * 9 / 10);
    int height = std::min(600, work.height * 9 / 10);
    gtk_window_set_default_size(GTK_WINDOW(dialog), width, height);
    g_signal_connect(dialog, "map", G_CALLBACK(KeepDefaultSize), nullptr);
}

} // namespace

GtkDialogs::GtkDialogs()
{
    // No arguments are passed, so no command-line options are parsed; this is false when no
    // display can be opened.
    m_available = gtk_init_check(nullptr, nullptr);
}

int GtkDialogs::MonitorCount() const
{
    GdkDisplay* display = m_available ? gdk_display_get_default() : nullptr;
    // Never below 1, even if the display reports no monitors.
    return display ? std::max(1, gdk_display_get_n_monitors(display)) : 1;
}

GtkWindow* GtkDialogs::Parent() const
{
    // Null while no modal window is open, so the dialog then has no transient parent.
    return m_windows.empty() ? nullptr : m_windows.back();
}

void GtkDialogs::MessageBox(std::string_view text, std::string_view title, MessageIcon icon)
{
    if (!m_available)
        return;
    const char* iconName = nullptr;
    switch (icon) {
    case MessageIcon::Error: iconName = "dialog-error"; break;
    case MessageIcon::Warning: iconName = "dialog-warning"; break;
    case MessageIcon::Information: iconName = "dialog-information"; break;
    case MessageIcon::None: break;
    }
    // A dialog of our own: the toolkit's message dialog no longer shows the icon of its kind.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(std::string(title).c_str(), Parent(), GTK_DIALOG_MODAL, "_OK", GTK_RESPONSE_OK, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    if (iconName) {
        GtkWidget* image = ThemedImage(iconName, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(std::string(text).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    // Focus starts on OK so that Enter dismisses the box instead of acting on the selectable
    // label.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

std::optional<std::string> GtkDialogs::ChooseFile(const FileRequest& request)
{
    if (!m_available)
        return std::nullopt;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), Parent(),
        request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    FitToScreen(dialog, Parent());
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const FileFilter& filter : request.filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
        std::string patterns = filter.pattern;
        // Patterns are split on ';': "*.txt;*.log" adds "*.txt" and then "*.log" to the same
        // filter.
        for (size_t start = 0; start <= patterns.size();) {
            size_t end = patterns.find(';', start);
            std::string pattern = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // "*.*" means every file, as it does on the desktop the layouts were written for.
            gtk_file_filter_add_pattern(gtkFilter, pattern == "*.*" ? "*" : pattern.c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, gtkFilter);
    }
    // Without an initial directory the chooser opens in the user's home folder.
    if (!request.initialDirectory.empty())
        gtk_file_chooser_set_current_folder(chooser, request.initialDirectory.c_str());
    else
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());

    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // The filename can be null, in which case nothing is returned even though the user
        // accepted.
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            // Only saved names get the default extension; opened files are returned exactly as
            // chosen.
            chosen = request.save ? WithExtension(name, request.defaultExtension) : std::string(name);
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

std::optional<std::string> GtkDialogs::ChooseFolder(std::string_view title)
{
    if (!m_available)
        return std::nullopt;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(std::string(title).c_str(), Parent(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
        "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    FitToScreen(dialog, Parent());
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

bool GtkDialogs::ChooseFont(FontChoice& font)
{
    if (!m_available)
        return false;
    GtkWidget* dialog = gtk_font_chooser_dialog_new("Font", Parent());
    PangoFontDescription* current = pango_font_description_new();
    pango_font_description_set_family(current, font.faceName.c_str());
    // The size is absolute, in pixels; stored heights are negative, hence abs, so -16 becomes 16
    // px, and a height of 0 becomes 24 px.
    pango_font_description_set_absolute_size(current, std::abs(font.height ? font.height : 24) * PANGO_SCALE);
    // Out-of-range weights are clamped into 100..1000 before being cast to PangoWeight.
    pango_font_description_set_weight(current, PangoWeight(std::clamp(font.weight, 100, 1000)));
    pango_font_description_set_style(current, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), current);
    pango_font_description_free(current);

    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog))) {
            if (const char* family = pango_font_description_get_family(desc))
                font.faceName = family;
            int size = pango_font_description_get_size(desc);
            // Points become the pixel height the marquee uses (96 dots per inch), negative as
            // character heights are stored.
            double pixels = pango_font_description_get_size_is_absolute(desc) ? size / double(PANGO_SCALE)
                                                                             : size / double(PANGO_SCALE) * 96.0 / 72.0;
            // A description without a size (0) keeps the previous height.
            if (pixels > 0)
                font.height = -int(std::lround(pixels));
            font.weight = int(pango_font_description_get_weight(desc));
            font.italic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
            pango_font_description_free(desc);
            chosen = true;
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

bool GtkDialogs::ChooseColor(uint32_t& colorRef)
{
    if (!m_available)
        return false;
    GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", Parent());
    // The colour is packed with red in the low byte, green in the next and blue in the third:
    // 0x00FF8000 gives red 0, green 0x80, blue 0xFF. Alpha is fixed at 1 and the chooser hides its
    // alpha control.
    GdkRGBA rgba { (colorRef & 0xFF) / 255.0, ((colorRef >> 8) & 0xFF) / 255.0, ((colorRef >> 16) & 0xFF) / 255.0, 1.0 };
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
        auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        // Each channel is clamped and rounded back to a byte, e.g. 0.5 becomes 128, then packed in
        // the same order.
        colorRef = byte(rgba.red) | byte(rgba.green) << 8 | byte(rgba.blue) << 16;
        chosen = true;
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

int GtkDialogs::RunModal(DialogLogic& logic)
{
    // Without a display the logic is cancelled and its resulting end code is returned.
    if (!m_available) {
        logic.OnCancel();
        return logic.EndResult();
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), logic.Layout().caption.c_str());
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (GtkWindow* parent = Parent()) {
        gtk_window_set_transient_for(GTK_WINDOW(window), parent);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    DialogView view(logic);
    gtk_container_set_border_width(GTK_CONTAINER(window), 4);
    gtk_container_add(GTK_CONTAINER(window), view.Widget());
    // Enter in an edit clicks the default button, if the layout has one; otherwise it does
    // nothing.
    view.SetOnActivate([&](int) {
        if (GtkWidget* button = view.DefaultButton())
            gtk_button_clicked(GTK_BUTTON(button));
    });
    if (GtkWidget* button = view.DefaultButton())
        gtk_widget_grab_default(button);
    // The close box and Escape mean Cancel.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        static_cast<DialogLogic*>(data)->OnCancel();
        // Returning TRUE stops GTK from destroying the window; it stays until the loop sees an end
        // result and destroys it below.
        return TRUE;
    }), &logic);
    g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
        // Other keys propagate to the focused widget as usual.
        if (event->keyval != GDK_KEY_Escape)
            return FALSE;
        static_cast<DialogLogic*>(data)->OnCancel();
        return TRUE;
    }), &logic);

    // The window is pushed before OnInitDialog, so anything opened during initialisation gets this
    // dialog as its parent.
    m_windows.push_back(GTK_WINDOW(window));
    logic.OnInitDialog();
    gtk_widget_show(window);
    // An end result of 0 means the dialog is still open.
    RunUntil([&] { return logic.EndResult() != 0; });
    m_windows.pop_back();
    // The view is frozen before the window is destroyed, so signals emitted during teardown never
    // reach the logic; the view itself is destroyed afterwards, at the end of this scope.
    view.Freeze();
    gtk_widget_destroy(window);
    return logic.EndResult();
}

int GtkDialogs::RunSheet(SheetLogic& sheet)
{
    if (!m_available) {
        sheet.Press(SheetLogic::Button::Cancel);
        return sheet.EndResult();
    }
    // Constructing the sheet builds its window; leaving this scope destroys it.
    GtkSheet window(*this, sheet);
    m_windows.push_back(window.Window());
    window.Present();
    RunUntil([&] { return sheet.EndResult() != 0; });
    // The window is popped while the sheet still exists; the sheet is destroyed on return.
    m_windows.pop_back();
    return sheet.EndResult();
}

void GtkDialogs::Beep()
{
    // Unlike the other calls this does not check m_available; it only needs a default display.
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_beep(display);
}

} // namespace qor::platform
