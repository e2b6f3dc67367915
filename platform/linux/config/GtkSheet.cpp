#include "platform/linux/config/GtkSheet.h"

#include "platform/linux/config/GtkDialogs.h"
#include "platform/linux/gui/X11TopLevels.h"

#include <gdk/gdkx.h>

namespace qor::platform {

namespace {

using Button = SheetLogic::Button;

// The sheet's window names its sheet while the sheet lives, for callbacks that may come later.
constexpr char kSheetKey[] = "qorvane-sheet";

GtkWidget* AddButton(GtkWidget* box, const char* label, bool end)
{
    GtkWidget* button = gtk_button_new_with_mnemonic(label);
    (end ? gtk_box_pack_end : gtk_box_pack_start)(GTK_BOX(box), button, FALSE, FALSE, 0);
    return button;
}

} // namespace

GtkSheet::GtkSheet(GtkDialogs& dialogs, SheetLogic& sheet)
    : m_dialogs(dialogs)
    , m_sheet(sheet)
{
    m_window.reset(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    g_object_set_data(G_OBJECT(m_window.get()), kSheetKey, this);
    gtk_window_set_title(GTK_WINDOW(m_window.get()), sheet.Title().c_str());
    gtk_window_set_icon_name(GTK_WINDOW(m_window.get()), "preferences-desktop-screensaver");
    gtk_window_set_resizable(GTK_WINDOW(m_window.get()), FALSE);
    gtk_window_set_position(GTK_WINDOW(m_window.get()), GTK_WIN_POS_CENTER);

    GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(outer), 8);
    gtk_container_add(GTK_CONTAINER(m_window.get()), outer);

    m_notebook = gtk_notebook_new();
    // The tabs in the pages' own font, so that a row of them is no wider than a page.
    gtk_style_context_add_class(gtk_widget_get_style_context(m_notebook), "qor-dialog");
    gtk_box_pack_start(GTK_BOX(outer), m_notebook, TRUE, TRUE, 0);

    // Below the tabs: Preview and the two labels on the left, the banner on the right, then the
    // sheet's own buttons.
    GtkWidget* below = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(outer), below, FALSE, FALSE, 0);
    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(below), left, FALSE, FALSE, 0);
    GtkWidget* preview = gtk_button_new_with_mnemonic("_Preview");
    gtk_widget_set_halign(preview, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(left), preview, FALSE, FALSE, 0);
    m_configFor = gtk_label_new("");
    m_configUser = gtk_label_new("");
    for (GtkWidget* label : { m_configFor, m_configUser }) {
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_box_pack_start(GTK_BOX(left), label, FALSE, FALSE, 0);
    }
    GtkWidget* banner = gtk_button_new_with_label("Brenlow Software - visit the website");
    gtk_button_set_relief(GTK_BUTTON(banner), GTK_RELIEF_NONE);
    gtk_widget_set_valign(banner, GTK_ALIGN_END);
    gtk_widget_set_tooltip_text(banner, "Opens the maker's website");
    gtk_box_pack_start(GTK_BOX(below), banner, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(outer), buttons, FALSE, FALSE, 0);
    GtkWidget* help = AddButton(buttons, "_Help", true);
    m_apply = AddButton(buttons, "_Apply", true);
    GtkWidget* cancel = AddButton(buttons, "Cancel", true);
    m_ok = AddButton(buttons, "OK", true);
    gtk_box_reorder_child(GTK_BOX(buttons), help, 0);
    gtk_box_reorder_child(GTK_BOX(buttons), m_apply, 1);
    gtk_box_reorder_child(GTK_BOX(buttons), cancel, 2);
    gtk_box_reorder_child(GTK_BOX(buttons), m_ok, 3);
    gtk_widget_set_can_default(m_ok, TRUE);

    struct Binding {
        GtkWidget* widget;
        Button button;
    };
    for (Binding binding : { Binding { m_ok, Button::Ok }, Binding { cancel, Button::Cancel }, Binding { m_apply, Button::Apply },
             Binding { help, Button::Help }, Binding { preview, Button::Preview }, Binding { banner, Button::Banner } }) {
        g_object_set_data(G_OBJECT(binding.widget), "qorvane-button", GINT_TO_POINTER(int(binding.button) + 1));
        g_signal_connect(binding.widget, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
            auto which = Button(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "qorvane-button")) - 1);
            static_cast<GtkSheet*>(self)->Press(which);
        }), this);
    }
    g_signal_connect(m_window.get(), "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<GtkSheet*>(self)->Press(Button::Cancel);
        return TRUE;
    }), this);
    g_signal_connect(m_window.get(), "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
        auto* owner = static_cast<GtkSheet*>(self);
        if (event->keyval == GDK_KEY_Escape) {
            owner->Press(Button::Cancel);
            return TRUE;
        }
        // Enter anywhere but on a button is the sheet's OK (which checks a password instead when
        // the password box of the blocked page has the focus).
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)
            && !GTK_IS_BUTTON(gtk_window_get_focus(GTK_WINDOW(owner->m_window.get())))
            && !GTK_IS_TREE_VIEW(gtk_window_get_focus(GTK_WINDOW(owner->m_window.get())))) {
            owner->Press(Button::Ok);
            return TRUE;
        }
        return FALSE;
    }), this);
    g_signal_connect(m_notebook, "switch-page", G_CALLBACK(OnSwitchPage), this);

    // The page in front is created (filled) before it shows, as every page is when first shown.
    m_sheet.SelectPage(m_sheet.ActivePage());
    BuildPages();
    ButtonsChanged();
    m_sheet.SetObserver(this);
}

GtkSheet::~GtkSheet()
{
    m_sheet.SetObserver(nullptr);
    for (auto& view : m_views)
        view->Freeze();
    if (m_filtering)
        gdk_window_remove_filter(gtk_widget_get_window(m_window.get()), &GtkSheet::FilterMessage, this);
    g_object_set_data(G_OBJECT(m_window.get()), kSheetKey, nullptr);
    gtk_widget_destroy(m_window.get());
    m_views.clear();
}

void GtkSheet::BuildPages()
{
    ++m_switching;
    for (auto& view : m_views)
        view->Freeze();
    while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(m_notebook)) > 0)
        gtk_notebook_remove_page(GTK_NOTEBOOK(m_notebook), -1);
    m_views.clear();
    for (DialogLogic* page : m_sheet.Pages()) {
        auto view = std::make_unique<DialogView>(*page);
        GtkWidget* label = gtk_label_new(page->Layout().caption.c_str());
        gtk_notebook_append_page(GTK_NOTEBOOK(m_notebook), view->Widget(), label);
        m_views.push_back(std::move(view));
    }
    gtk_notebook_set_current_page(GTK_NOTEBOOK(m_notebook), m_sheet.ActivePage());
    --m_switching;
}

void GtkSheet::Present()
{
    gtk_widget_show_all(m_window.get());
    gtk_widget_grab_default(m_ok);
    // Messages from other processes reach the sheet as client messages to its window.
    gdk_window_add_filter(gtk_widget_get_window(m_window.get()), &GtkSheet::FilterMessage, this);
    m_filtering = true;
    gtk_window_present(GTK_WINDOW(m_window.get()));
}

void GtkSheet::CommitEdits()
{
    for (auto& view : m_views)
        view->CommitEdits();
}

void GtkSheet::Press(Button button)
{
    CommitEdits();
    m_sheet.Press(button);
    // The banner never keeps the focus: it goes back to OK, so Enter still closes the sheet.
    if (button == Button::Banner && m_sheet.EndResult() == 0)
        gtk_widget_grab_focus(m_ok);
}

void GtkSheet::PagesChanged()
{
    BuildPages();
    gtk_widget_show_all(m_notebook);
}

void GtkSheet::ActivePageChanged()
{
    ++m_switching;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(m_notebook), m_sheet.ActivePage());
    --m_switching;
}

void GtkSheet::ButtonsChanged()
{
    gtk_widget_set_sensitive(m_apply, m_sheet.ApplyEnabled());
    gtk_label_set_text(GTK_LABEL(m_configFor), m_sheet.ConfigForLabel().c_str());
    gtk_label_set_text(GTK_LABEL(m_configUser), m_sheet.ConfigForUser().c_str());
}

void GtkSheet::OnSwitchPage(GtkNotebook* notebook, GtkWidget*, guint index, gpointer self)
{
    auto* sheet = static_cast<GtkSheet*>(self);
    if (sheet->m_switching)
        return;
    sheet->CommitEdits();
    if (!sheet->m_sheet.SelectPage(int(index))) {
        // The page in front refused to be left: put its tab back once GTK has finished switching.
        // The callback holds a weak reference to the window: the sheet may be gone by then.
        auto* window = g_new0(GWeakRef, 1);
        g_weak_ref_init(window, sheet->m_window.get());
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer data) -> gboolean {
            GObjectPtr<GObject> alive(static_cast<GObject*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
            if (alive) {
                if (auto* s = static_cast<GtkSheet*>(g_object_get_data(alive.get(), kSheetKey)))
                    s->ActivePageChanged();
            }
            return G_SOURCE_REMOVE;
        }, window, +[](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        });
    }
    (void)notebook;
}

GdkFilterReturn GtkSheet::FilterMessage(GdkXEvent* xevent, GdkEvent*, gpointer self)
{
    std::optional<X11WindowMessage> posted = DecodeWindowMessage(*static_cast<XEvent*>(xevent));
    if (!posted)
        return GDK_FILTER_CONTINUE;
    static_cast<GtkSheet*>(self)->m_sheet.OnMessage(posted->message, posted->wParam, posted->lParam);
    return GDK_FILTER_REMOVE;
}

} // namespace qor::platform
