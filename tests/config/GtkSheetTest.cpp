#include "platform/linux/config/GtkDialogs.h"
#include "saver/config/ConfigSheet.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/PrivateXvfb.h"
// Last: Xlib's macros would break the headers above.
#include "platform/linux/gui/X11TopLevels.h"

#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

namespace qor::testing {
namespace {

pid_t g_serverPid = 0;

// An X server of the test's own, on the display number it picks itself.
class OwnXServer final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_xvfb = std::make_unique<PrivateXvfb>("1280x1024x24");
        ASSERT_TRUE(m_xvfb->running()) << "Xvfb did not start";
        g_serverPid = m_xvfb->pid();
    }
    void TearDown() override { m_xvfb.reset(); }

private:
    std::unique_ptr<PrivateXvfb> m_xvfb;
};

const auto* const g_server = ::testing::AddGlobalTestEnvironment(new OwnXServer);

void Collect(GtkWidget* widget, std::vector<GtkWidget*>& out)
{
    out.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            Collect(GTK_WIDGET(child->data), out);
        g_list_free(children);
    }
}

GtkWindow* WindowTitled(const std::string& wanted)
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* w = windows; w; w = w->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
        if (title && title == wanted && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_WINDOW(w->data);
    }
    g_list_free(windows);
    return found;
}

GtkWindow* SheetWindow()
{
    return WindowTitled("Qorvane Screen Saver");
}

// A control of a dialog window by its id.
GtkWidget* DialogControl(GtkWindow* window, int id)
{
    std::vector<GtkWidget*> all;
    Collect(GTK_WIDGET(window), all);
    for (GtkWidget* w : all)
        if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "qorvane-control-id")) == id)
            return w;
    return nullptr;
}

std::vector<GtkWidget*> Widgets()
{
    std::vector<GtkWidget*> all;
    if (GtkWindow* window = SheetWindow())
        Collect(GTK_WIDGET(window), all);
    return all;
}

GtkWidget* Button(const std::string& label)
{
    for (GtkWidget* w : Widgets()) {
        if (GTK_IS_BUTTON(w) && !GTK_IS_TOGGLE_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) && gtk_button_get_label(GTK_BUTTON(w)) == label)
            return w;
    }
    return nullptr;
}

// The widget of a control of the page shown.
GtkWidget* Control(int id)
{
    GtkNotebook* notebook = nullptr;
    for (GtkWidget* w : Widgets())
        if (GTK_IS_NOTEBOOK(w))
            notebook = GTK_NOTEBOOK(w);
    if (!notebook)
        return nullptr;
    std::vector<GtkWidget*> page;
    Collect(gtk_notebook_get_nth_page(notebook, gtk_notebook_get_current_page(notebook)), page);
    for (GtkWidget* w : page)
        if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "qorvane-control-id")) == id)
            return w;
    return nullptr;
}

std::vector<std::string> TabLabels()
{
    std::vector<std::string> labels;
    for (GtkWidget* w : Widgets()) {
        if (!GTK_IS_NOTEBOOK(w))
            continue;
        GtkNotebook* notebook = GTK_NOTEBOOK(w);
        for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i)
            labels.emplace_back(gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, i)));
    }
    return labels;
}

// Lets the toolkit work until `done` holds or a few seconds have passed.
bool Spin(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        ::usleep(1000);
    }
    return true;
}

class GtkSheetTest : public ConfigFixture {
protected:
    // Runs the sheet with `user` acting on it once its window is up; the sheet's result.
    bool Run(int startPage, std::function<void()> user)
    {
        platform::GtkDialogs gtkDialogs;
        EXPECT_TRUE(gtkDialogs.Available());
        EXPECT_EQ(gtkDialogs.MonitorCount(), 1);
        CConfigContext gtkContext { settings, store, gtkDialogs, services, context.m_facts };
        struct Script {
            std::function<void()> user;
            bool ran = false;
        } script { std::move(user) };
        guint source = g_timeout_add(20, +[](gpointer data) -> gboolean {
            auto* s = static_cast<Script*>(data);
            if (!SheetWindow() || !gtk_widget_get_mapped(GTK_WIDGET(SheetWindow())))
                return G_SOURCE_CONTINUE;
            s->ran = true;
            s->user();
            // A script stopped by a failed assertion leaves the sheet open: close it.
            if (GtkWidget* cancel = Button("Cancel"))
                gtk_button_clicked(GTK_BUTTON(cancel));
            return G_SOURCE_REMOVE;
        }, &script);
        // A sheet that never shows or never closes must not hang the run: without its X server
        // the toolkit ends the program.
        guint watchdog = g_timeout_add_seconds(90, +[](gpointer) -> gboolean {
            ADD_FAILURE() << "the sheet did not close";
            ::kill(g_serverPid, SIGTERM);
            return G_SOURCE_REMOVE;
        }, nullptr);
        bool ok = RunConfigSheet(gtkContext, startPage);
        g_source_remove(watchdog);
        if (!script.ran)
            g_source_remove(source);
        EXPECT_TRUE(script.ran);
        return ok;
    }
};

TEST_F(GtkSheetTest, OpensWithItsTabsAndButtons)
{
    std::vector<std::string> tabs;
    bool ok = Run(0, [&] {
        tabs = TabLabels();
        EXPECT_NE(Button("OK"), nullptr);
        EXPECT_NE(Button("Cancel"), nullptr);
        EXPECT_NE(Button("_Preview"), nullptr);
        EXPECT_NE(Button("_Help"), nullptr);
        ASSERT_NE(Button("_Apply"), nullptr);
        EXPECT_FALSE(gtk_widget_get_sensitive(Button("_Apply")));
        ASSERT_NE(Control(1133), nullptr) << "the display list";
        gtk_button_clicked(GTK_BUTTON(Button("Cancel")));
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(tabs, (std::vector<std::string> { "Display List", "Default Options", "Page Scrolling", "Admin Options", "Marquee", "About" }));
}

TEST_F(GtkSheetTest, ApplyWritesAndOkCloses)
{
    bool applyAfter = true;
    bool ok = Run(0, [&] {
        GtkWidget* seconds = Control(1002);
        ASSERT_TRUE(seconds && GTK_IS_ENTRY(seconds));
        gtk_entry_set_text(GTK_ENTRY(seconds), "42");
        ASSERT_TRUE(gtk_widget_get_sensitive(Button("_Apply")));
        gtk_button_clicked(GTK_BUTTON(Button("_Apply")));
        EXPECT_EQ(Stored("ChangeTime"), "42");
        applyAfter = gtk_widget_get_sensitive(Button("_Apply"));
        gtk_entry_set_text(GTK_ENTRY(seconds), "43");
        gtk_button_clicked(GTK_BUTTON(Button("OK")));
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(applyAfter);
    EXPECT_EQ(Stored("ChangeTime"), "43");
}

TEST_F(GtkSheetTest, CancelWritesNothing)
{
    bool ok = Run(0, [&] {
        gtk_entry_set_text(GTK_ENTRY(Control(1002)), "77");
        gtk_button_clicked(GTK_BUTTON(Button("Cancel")));
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(registry.writes(), 0);
}

TEST_F(GtkSheetTest, OpensOnTheStartPageAndReloadsOnTheMessageFromAnotherProcess)
{
    bool reloaded = false;
    bool ok = Run(3, [&] {
        EXPECT_NE(Control(1188), nullptr) << "Admin Options in front";
        store.WriteProfileStringNew(false, "RemoteUpdateURL", "http://127.0.0.1:9/new.txt", "");
        platform::X11TopLevels others; // a connection of its own, as another process has
        ASSERT_TRUE(others.Post(others.Find("Qorvane Screen Saver"), 0x0400 + 33, 2, 0));
        reloaded = Spin([] { return std::string(gtk_entry_get_text(GTK_ENTRY(Control(1000)))) == "http://127.0.0.1:9/new.txt"; });
        gtk_button_clicked(GTK_BUTTON(Button("OK")));
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(reloaded);
}

TEST_F(GtkSheetTest, AddOpensTheEntryDialogAndItsOkAddsTheRow)
{
    settings.m_strClipList = "QORSSL3.00|<<0>>|One|http://one.example/|1|";
    size_t rows = 0;
    bool ok = Run(0, [&] {
        // The entry dialog runs modally inside the click: the user acts on it from the loop.
        g_timeout_add(20, +[](gpointer) -> gboolean {
            GtkWindow* dialog = WindowTitled("Enter Page/Image Information");
            if (!dialog || !gtk_widget_get_mapped(GTK_WIDGET(dialog)))
                return G_SOURCE_CONTINUE;
            gtk_entry_set_text(GTK_ENTRY(DialogControl(dialog, 1000)), "Two");
            gtk_entry_set_text(GTK_ENTRY(DialogControl(dialog, 1137)), "http://two.example/");
            gtk_button_clicked(GTK_BUTTON(DialogControl(dialog, 1)));
            return G_SOURCE_REMOVE;
        }, nullptr);
        gtk_button_clicked(GTK_BUTTON(Control(1009)));
        GtkWidget* list = Control(1133);
        if (list && GTK_IS_SCROLLED_WINDOW(list))
            list = gtk_bin_get_child(GTK_BIN(list));
        if (list && GTK_IS_TREE_VIEW(list))
            rows = size_t(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(list)), nullptr));
        gtk_button_clicked(GTK_BUTTON(Button("OK")));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(Stored("ClipList"), "QORSSL3.00|<<0>>|One|http://one.example/|1|<<1>>|Two|http://two.example/|1|");
}

TEST_F(GtkSheetTest, PasswordPageSwapsInTheSettingsPages)
{
    settings.m_bRequirePassword = 1;
    settings.m_strSetPassword = "enc:open sesame";
    context.m_facts.m_bBlockedByPassword = true;
    std::vector<std::string> before, after;
    bool ok = Run(0, [&] {
        before = TabLabels();
        GtkWidget* password = Control(1000);
        ASSERT_TRUE(password && GTK_IS_ENTRY(password));
        EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password)));
        gtk_entry_set_text(GTK_ENTRY(password), "open sesame");
        gtk_button_clicked(GTK_BUTTON(Control(1167)));
        after = TabLabels();
        gtk_button_clicked(GTK_BUTTON(Button("Cancel")));
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(before, (std::vector<std::string> { "Configuration Blocked", "About" }));
    EXPECT_EQ(after.size(), 6u);
}

} // namespace
} // namespace qor::testing
