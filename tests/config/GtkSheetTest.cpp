/*
 * Runs the configuration sheet and its dialogs under GTK on an X server of the test's own, acting
 * as the user from main-loop timeouts. A global gtest environment starts that server once and
 * keeps its pid, so a watchdog can end a hung run. The helpers walk the widget tree of the visible
 * window with a given title and find controls by the id each widget carries as object data.
 * Because the sheet and each dialog block inside their own loop, every user action is scheduled
 * before the blocking call, through Run or WhenShown, and fires once the window is mapped. Layout
 * checks and screenshots wait for a full drawn frame before they read anything.
 */
#include "platform/linux/config/GtkDialogs.h"
#include "saver/config/AddClipDialog.h"
#include "saver/config/ConfigSheet.h"
#include "saver/config/DirSyncDialog.h"
#include "saver/config/SelectRemoteURL.h"
#include "saver/config/SetChangePassword.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/PrivateXvfb.h"
// Last: Xlib's macros would break the headers above.
#include "platform/linux/gui/X11TopLevels.h"

#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

namespace qor::testing {
namespace {

// Written in SetUp, read by the watchdog in Run; it stays 0 until the environment has started its
// server.
pid_t g_serverPid = 0;

// An X server of the test's own, on the display number it picks itself.
class OwnXServer final : public ::testing::Environment {
public:
    // The environment's SetUp runs before any test, so the backend variable is already in place
    // when a test first opens a window.
    void SetUp() override
    {
        // The choosers remember their state in the desktop's settings: not the user's.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        // A small screen: every window must fit it.
        m_xvfb = std::make_unique<PrivateXvfb>("1024x768x24");
        ASSERT_TRUE(m_xvfb->running()) << "Xvfb did not start";
        g_serverPid = m_xvfb->pid();
    }
    void TearDown() override { m_xvfb.reset(); }

private:
    std::unique_ptr<PrivateXvfb> m_xvfb;
};

// gtest takes ownership of the environment; the variable exists only so that the registration runs
// at static initialisation.
const auto* const g_server = ::testing::AddGlobalTestEnvironment(new OwnXServer);

// Depth-first and pre-order: the widget comes before its children, so the window itself is always
// out[0]. The child list is freed, while the widgets in it are not.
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

// Only visible windows with exactly this title count; if several match, the last one in the
// toolkit's list wins, and null means none.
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

// Empty while the sheet is not shown, so every lookup built on it then finds nothing.
std::vector<GtkWidget*> Widgets()
{
    std::vector<GtkWidget*> all;
    if (GtkWindow* window = SheetWindow())
        Collect(GTK_WIDGET(window), all);
    return all;
}

// Toggle buttons are skipped so that a check box or radio with the same text never matches. The
// label is compared raw, mnemonic underscore included, which is why callers ask for "_Apply".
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

// Labels of all pages of every notebook, in page order, whether or not the page is shown.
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
    // The condition is tested before each iteration, so one that already holds returns true at
    // once; the non-blocking iteration plus 1 ms sleep keeps the loop from busy-waiting until the
    // 15 s deadline.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        ::usleep(1000);
    }
    return true;
}

// Waits until `window` is mapped, laid out and drawn.
bool Settle(GtkWindow* window)
{
    GtkWidget* widget = GTK_WIDGET(window);
    // Not mapped within the deadline: nothing was drawn, so there is no frame to wait for.
    if (!Spin([&] { return gtk_widget_get_mapped(widget); }))
        return false;
    // One whole frame (layout, then paint) after asking for one.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    gint64 start = gdk_frame_clock_get_frame_counter(clock);
    gtk_widget_queue_draw(widget);
    // The frame counter moves only after the clock has run layout and paint, so a higher count
    // proves a frame with the queued draw has finished.
    bool laidOut = Spin([&] { return gdk_frame_clock_get_frame_counter(clock) > start; });
    // Syncing with the X server, then draining every pending event, lets the drawn pixels and any
    // configure replies arrive before the caller reads them.
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(window)));
    while (g_main_context_iteration(nullptr, FALSE)) { }
    // The result only tells whether a frame went by; a false here does not undo the sync above.
    return laidOut;
}

// Builds the text a fault message uses: type name, the control id when the widget has one, and the
// visible text of a label, button or frame.
std::string Describe(GtkWidget* widget)
{
    std::string name = G_OBJECT_TYPE_NAME(widget);
    if (int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "qorvane-control-id")))
        name += " " + std::to_string(id);
    if (GTK_IS_LABEL(widget))
        name += " \"" + std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\"";
    else if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        name += " \"" + std::string(gtk_button_get_label(GTK_BUTTON(widget))) + "\"";
    else if (GTK_IS_FRAME(widget) && gtk_frame_get_label(GTK_FRAME(widget)))
        name += " \"" + std::string(gtk_frame_get_label(GTK_FRAME(widget))) + "\"";
    return name;
}

bool Inside(const GdkRectangle& inner, const GdkRectangle& outer)
{
    // Shared edges count as inside, so a rectangle lies inside itself.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

// What is wrong with the drawn dialogs in `window`: sibling controls that overlap, a control that
// crosses a group box's border or sticks out of its dialog, a label shown smaller than its text.
std::string LayoutFaults(GtkWindow* window)
{
    std::ostringstream faults;
    std::vector<GtkWidget*> all;
    Collect(GTK_WIDGET(window), all);
    for (GtkWidget* dialog : all) {
        // Each mapped GtkLayout is taken as one drawn dialog; its direct children are its
        // controls.
        if (!GTK_IS_LAYOUT(dialog) || !gtk_widget_get_mapped(dialog))
            continue;
        // The controls are placed in the dialog's own coordinates.
        GdkRectangle area;
        gtk_widget_get_allocation(dialog, &area);
        // Zeroing the origin compares the controls against the dialog's own extent rather than its
        // place in the window.
        area.x = area.y = 0;
        int wantedWidth = 0, wantedHeight = 0;
        gtk_widget_get_size_request(dialog, &wantedWidth, &wantedHeight);
        // A dialog drawn at any size other than the one it asked for is reported, since the
        // control positions are computed for that size.
        if (area.width != wantedWidth || area.height != wantedHeight)
            faults << "the dialog is " << area.width << "x" << area.height << " instead of " << wantedWidth << "x" << wantedHeight << "\n";
        std::vector<GtkWidget*> controls;
        GList* children = gtk_container_get_children(GTK_CONTAINER(dialog));
        for (GList* child = children; child; child = child->next)
            if (gtk_widget_get_mapped(GTK_WIDGET(child->data)))
                controls.push_back(GTK_WIDGET(child->data));
        g_list_free(children);
        // Each pair is compared once. A frame at 0,0 100x50 with a check box at 10,10 20x10 wholly
        // inside is a group box and passes; the same box at 90,10 crosses the frame's right edge
        // and is reported as an overlap.
        for (size_t i = 0; i < controls.size(); ++i) {
            GdkRectangle a;
            gtk_widget_get_allocation(controls[i], &a);
            if (!Inside(a, area))
                faults << Describe(controls[i]) << " sticks out of its dialog\n";
            for (size_t j = i + 1; j < controls.size(); ++j) {
                GdkRectangle b, common;
                gtk_widget_get_allocation(controls[j], &b);
                if (!gdk_rectangle_intersect(&a, &b, &common))
                    continue;
                bool grouped = (GTK_IS_FRAME(controls[i]) && Inside(b, a)) || (GTK_IS_FRAME(controls[j]) && Inside(a, b));
                if (!grouped)
                    faults << Describe(controls[i]) << " and " << Describe(controls[j]) << " overlap at " << common.x << ","
                           << common.y << " " << common.width << "x" << common.height << "\n";
            }
        }
        std::vector<GtkWidget*> inside;
        Collect(dialog, inside);
        for (GtkWidget* widget : inside) {
            // Ellipsized labels are drawn shortened to fit, so only labels that must show their
            // whole text are measured.
            if (!GTK_IS_LABEL(widget) || !gtk_widget_get_mapped(widget) || gtk_label_get_ellipsize(GTK_LABEL(widget)) != PANGO_ELLIPSIZE_NONE)
                continue;
            // A label that is a control of its own keeps to the height of its box: more lines
            // than the box holds push it over what lies below.
            GdkRectangle a;
            gtk_widget_get_allocation(widget, &a);
            int boxWidth = 0, boxHeight = 0;
            gtk_widget_get_size_request(widget, &boxWidth, &boxHeight);
            // A positive size request is the label's box: allocated 30 pixels under a 16-pixel
            // box, it is judged against 16, since the extra space belongs to what lies below.
            int height = boxHeight > 0 ? std::min(boxHeight, a.height) : a.height;
            int minimum = 0, natural = 0;
            // The minimum height at the allocated width counts the wrapped lines, so text that
            // wraps into more lines than fit shows up here.
            gtk_widget_get_preferred_height_for_width(widget, a.width, &minimum, &natural);
            if (minimum > height)
                faults << Describe(widget) << " needs " << minimum << " pixels of height and has " << height << "\n";
            // Only a label that does not wrap can be too narrow; a wrapping one shows a lack of
            // width as extra height instead.
            if (!gtk_label_get_line_wrap(GTK_LABEL(widget))) {
                gtk_widget_get_preferred_width(widget, &minimum, &natural);
                if (natural > a.width)
                    faults << Describe(widget) << " needs " << natural << " pixels of width and has " << a.width << "\n";
            }
        }
    }
    return faults.str();
}

// Saves what `window` shows under the build folder, for a reviewer to look at.
void SaveScreenshot(GtkWindow* window, const std::string& name)
{
    // The pixels are read back from the X server, so callers settle the window first or the image
    // may be blank or stale.
    std::filesystem::create_directories(QORVANE_SCREENSHOT_DIR);
    GdkWindow* drawn = gtk_widget_get_window(GTK_WIDGET(window));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(drawn, 0, 0, gdk_window_get_width(drawn), gdk_window_get_height(drawn));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(shot, nullptr) << name;
    std::string path = std::string(QORVANE_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr)) << path;
    g_object_unref(shot);
}

// Every byte that is not a letter or digit becomes '-': "Append/Replace" gives "Append-Replace"
// and "Page Scrolling" gives "Page-Scrolling".
std::string FileName(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    return text;
}

// A key pressed and released on the keyboard while `widget` has the focus of its window, as the
// toolkit receives it from the X server.
void PressKey(GtkWidget* widget, guint keyval)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // The hardware keycode comes from the keymap's first entry for the keyval, or 0 when the
    // keymap has none.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (GdkEventType type : { GDK_KEY_PRESS, GDK_KEY_RELEASE }) {
        GdkEvent* event = gdk_event_new(type);
        // The event goes to the toplevel's window, from where GTK passes key events on to the
        // focused widget; freeing the event drops the reference taken here.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(widget))));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? guint16(keys[0].keycode) : 0;
        // GTK expects a key event to name a device, so the seat's keyboard is attached.
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

// Unlike Control, this returns the first notebook in the tree.
GtkNotebook* Notebook()
{
    for (GtkWidget* w : Widgets())
        if (GTK_IS_NOTEBOOK(w))
            return GTK_NOTEBOOK(w);
    return nullptr;
}

// Runs `act` on the window titled `title` once it is up (a modal dialog runs inside a click or a
// call, so the user's part comes from the main loop). The source, for a caller to remove when the
// window may never come.
guint WhenShown(std::string title, std::function<void(GtkWindow*)> act)
{
    struct Script {
        std::string title;
        std::function<void(GtkWindow*)> act;
    };
    return g_timeout_add_full(G_PRIORITY_DEFAULT, 20, +[](gpointer data) -> gboolean {
        auto* s = static_cast<Script*>(data);
        GtkWindow* window = WindowTitled(s->title);
        // A window that exists but is not yet mapped is polled again 20 ms later.
        if (!window || !gtk_widget_get_mapped(GTK_WIDGET(window)))
            return G_SOURCE_CONTINUE;
        s->act(window);
        return G_SOURCE_REMOVE;
    }, new Script { std::move(title), std::move(act) }, +[](gpointer data) { delete static_cast<Script*>(data); });
}

class GtkSheetTest : public ConfigFixture {
protected:
    // Runs the sheet with `user` acting on it once its window is up; the sheet's result.
    bool Run(int startPage, std::function<void()> user)
    {
        platform::GtkDialogs gtkDialogs;
        EXPECT_TRUE(gtkDialogs.Available());
        EXPECT_EQ(gtkDialogs.MonitorCount(), 1);
        // The context shares the fixture's settings, store, services and facts, but shows its
        // pages through GTK.
        CConfigContext gtkContext { settings, store, gtkDialogs, services, context.m_facts };
        struct Script {
            std::function<void()> user;
            bool ran = false;
        } script { std::move(user) };
        // The script lives on this frame: the source either removes itself after running or is
        // removed below, before Run returns.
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
        // The sheet blocks here in its own loop; both timeouts fire inside it. Its result is true
        // when closed with OK, false with Cancel.
        bool ok = RunConfigSheet(gtkContext, startPage);
        g_source_remove(watchdog);
        // A script that never ran still has a pending source, and it must not fire later against
        // this frame's script.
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
        // Apply starts disabled, as nothing has changed yet.
        EXPECT_FALSE(gtk_widget_get_sensitive(Button("_Apply")));
        ASSERT_NE(Control(1133), nullptr) << "the display list";
        gtk_button_clicked(GTK_BUTTON(Button("Cancel")));
    });
    EXPECT_FALSE(ok);
    // Six tabs, in the order the sheet adds them, with no password page for these facts.
    EXPECT_EQ(tabs, (std::vector<std::string> { "Display List", "Default Options", "Page Scrolling", "Admin Options", "Marquee", "About" }));
}

TEST_F(GtkSheetTest, ApplyWritesAndOkCloses)
{
    bool applyAfter = true;
    bool ok = Run(0, [&] {
        GtkWidget* seconds = Control(1002);
        ASSERT_TRUE(seconds && GTK_IS_ENTRY(seconds));
        gtk_entry_set_text(GTK_ENTRY(seconds), "42");
        // The page hears of the edit once the toolkit has finished making it.
        ASSERT_TRUE(Spin([] { return gtk_widget_get_sensitive(Button("_Apply")); }));
        gtk_button_clicked(GTK_BUTTON(Button("_Apply")));
        // Apply writes at once and disables itself again until the next edit; OK then writes the
        // later 43.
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
    // Cancel discards the typed 77 without a single write to the store.
    EXPECT_EQ(registry.writes(), 0);
}

TEST_F(GtkSheetTest, OpensOnTheStartPageAndReloadsOnTheMessageFromAnotherProcess)
{
    bool reloaded = false;
    // Start page 3 is Admin Options, the fourth tab.
    bool ok = Run(3, [&] {
        EXPECT_NE(Control(1188), nullptr) << "Admin Options in front";
        // The new URL is only stored: the field changes only if the posted message makes the sheet
        // read the store again.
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
    // One entry is in the list before the sheet opens, so the added entry makes two rows.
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
        // The list control may be a scrolled window around the tree view; rows stays 0 if neither
        // is found.
        if (list && GTK_IS_SCROLLED_WINDOW(list))
            list = gtk_bin_get_child(GTK_BIN(list));
        if (list && GTK_IS_TREE_VIEW(list))
            rows = size_t(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(list)), nullptr));
        gtk_button_clicked(GTK_BUTTON(Button("OK")));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows, 2u);
    // The stored list keeps the first entry unchanged and appends the new one with the next index.
    EXPECT_EQ(Stored("ClipList"), "QORSSL3.00|<<0>>|One|http://one.example/|1|<<1>>|Two|http://two.example/|1|");
}

TEST_F(GtkSheetTest, PasswordPageSwapsInTheSettingsPages)
{
    settings.m_bRequirePassword = 1;
    // The stored password is in its encoded form, and the blocked fact makes the sheet open on the
    // password page.
    settings.m_strSetPassword = "enc:open sesame";
    context.m_facts.m_bBlockedByPassword = true;
    std::vector<std::string> before, after;
    bool ok = Run(0, [&] {
        before = TabLabels();
        GtkWidget* password = Control(1000);
        ASSERT_TRUE(password && GTK_IS_ENTRY(password));
        // The entry hides what is typed.
        EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password)));
        gtk_entry_set_text(GTK_ENTRY(password), "open sesame");
        gtk_button_clicked(GTK_BUTTON(Control(1167)));
        after = TabLabels();
        gtk_button_clicked(GTK_BUTTON(Button("Cancel")));
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(before, (std::vector<std::string> { "Configuration Blocked", "About" }));
    // The right password replaces the two tabs with all six settings pages in the same sheet.
    EXPECT_EQ(after.size(), 6u);
}

// Every page in every state that shows other controls: the settings pages with the elevation
// controls and the Windows 95 password page, and the blocked page of both kinds.
TEST_F(GtkSheetTest, LinksShowTheirAddressesWhenThePointerRestsOnThem)
{
    // The website link's tooltip must be the address from the facts, the mail link's a mailto
    // address.
    std::string website, mail;
    Run(0, [&] {
        GtkNotebook* notebook = Notebook();
        ASSERT_NE(notebook, nullptr);
        // About is the last tab, so it is put in front before its links are looked up.
        gtk_notebook_set_current_page(notebook, gtk_notebook_get_n_pages(notebook) - 1);
        ASSERT_NE(Control(1051), nullptr) << "the About page's website link";
        ASSERT_NE(Control(1050), nullptr) << "the About page's mail link";
        auto tooltip = [](GtkWidget* widget) {
            gchar* text = gtk_widget_get_tooltip_text(widget);
            std::string copy = text ? text : "";
            g_free(text);
            return copy;
        };
        website = tooltip(Control(1051));
        mail = tooltip(Control(1050));
    });
    EXPECT_EQ(website, context.m_facts.m_strWebsite);
    EXPECT_TRUE(mail.starts_with("mailto:")) << mail;
}

TEST_F(GtkSheetTest, EveryPageFitsItsControls)
{
    struct Case {
        const char* name;
        bool blockedForRights;
        bool blockedByPassword;
    } cases[] = {
        { "settings", false, false },
        { "blocked-for-rights", true, false },
        { "blocked-by-password", false, true },
    };
    // A long update result and a stored password give the pages their longest texts and their
    // extra controls.
    settings.m_strLastUpdateResult = "The remote configuration file could not be read: the server answered 404 Not Found";
    settings.m_strSetPassword = "enc:open sesame";
    for (const Case& c : cases) {
        // The facts are set again for each case, with the blocked flags naming which sheet this
        // case opens.
        context.m_facts.m_bCanUserWriteGlobal = false;
        context.m_facts.m_bWindows9x = true;
        context.m_facts.m_bBlockedForRights = c.blockedForRights;
        context.m_facts.m_bBlockedByPassword = c.blockedByPassword;
        int pages = 0;
        Run(0, [&] {
            GtkNotebook* notebook = Notebook();
            ASSERT_NE(notebook, nullptr);
            pages = gtk_notebook_get_n_pages(notebook);
            // Every page is brought to front, settled, checked and saved in turn, since only a
            // mapped page is measured.
            for (int i = 0; i < pages; ++i) {
                gtk_notebook_set_current_page(notebook, i);
                std::string tab = gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, i));
                ASSERT_TRUE(Settle(SheetWindow())) << tab;
                EXPECT_EQ(LayoutFaults(SheetWindow()), "") << c.name << ": " << tab;
                SaveScreenshot(SheetWindow(), std::string("sheet-") + c.name + "-" + FileName(tab));
            }
        });
        // The settings sheet has seven pages here: the six tabs plus the password page these facts
        // add; a blocked sheet has two.
        EXPECT_EQ(pages, c.blockedForRights || c.blockedByPassword ? 2 : 7) << c.name;
    }
}

TEST_F(GtkSheetTest, EveryDialogFitsItsControls)
{
    platform::GtkDialogs gtkDialogs;
    ASSERT_TRUE(gtkDialogs.Available());
    CConfigContext gtkContext { settings, store, gtkDialogs, services, context.m_facts };
    std::vector<std::unique_ptr<CDialog>> shown;
    shown.push_back(std::make_unique<CAddClipDialog>(gtkContext));
    shown.push_back(std::make_unique<CAppendReplace>(gtkContext));
    shown.push_back(std::make_unique<CDirSyncDialog>(gtkContext));
    shown.push_back(std::make_unique<CSelectRemoteURL>(gtkContext, "Remote text message",
        "Please enter the URL of the remote text message:", "http://127.0.0.1:9/message.txt"));
    shown.push_back(std::make_unique<CSetChangePassword>(gtkContext, "enc:open sesame"));
    for (auto& dialog : shown) {
        // The caption is the window title WhenShown waits for.
        std::string title = dialog->Layout().caption;
        bool checked = false;
        WhenShown(title, [&](GtkWindow* window) {
            checked = true;
            EXPECT_TRUE(Settle(window)) << title;
            EXPECT_EQ(LayoutFaults(window), "") << title;
            SaveScreenshot(window, "dialog-" + FileName(title));
            // Cancelling from inside the check ends RunModal, which then returns IDCANCEL.
            dialog->OnCancel();
        });
        EXPECT_EQ(gtkDialogs.RunModal(*dialog), platform::IDCANCEL) << title;
        EXPECT_TRUE(checked) << title;
    }
}

TEST_F(GtkSheetTest, MessageBoxesShowTheIconOfTheirKind)
{
    struct Case {
        const char* title;
        platform::MessageIcon icon;
        const char* iconName; // null: no icon
    } cases[] = {
        { "Error", platform::MessageIcon::Error, "dialog-error" },
        { "Warning", platform::MessageIcon::Warning, "dialog-warning" },
        { "Success!", platform::MessageIcon::Information, "dialog-information" },
        { "Qorvane", platform::MessageIcon {}, nullptr }, // None, a name Xlib takes for a macro
    };
    platform::GtkDialogs gtkDialogs;
    ASSERT_TRUE(gtkDialogs.Available());
    for (const Case& c : cases) {
        bool shown = false;
        WhenShown(c.title, [&](GtkWindow* window) {
            shown = true;
            std::vector<GtkWidget*> all;
            Collect(GTK_WIDGET(window), all);
            std::vector<std::string> icons;
            for (GtkWidget* w : all) {
                GIcon* icon = nullptr;
                // Only images showing a themed icon are counted, so a message box of the kind None
                // must hold no such image.
                if (!GTK_IS_IMAGE(w) || gtk_image_get_storage_type(GTK_IMAGE(w)) != GTK_IMAGE_GICON)
                    continue;
                gtk_image_get_gicon(GTK_IMAGE(w), &icon, nullptr);
                icons.emplace_back(g_themed_icon_get_names(G_THEMED_ICON(icon))[0]);
                // The icon must also exist in the default theme at 48 pixels, or the box would
                // show a blank.
                GtkIconInfo* found = gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, 48, GtkIconLookupFlags(0));
                EXPECT_NE(found, nullptr) << c.title << ": the theme has no " << icons.back();
                if (found)
                    g_object_unref(found);
            }
            EXPECT_EQ(icons, c.iconName ? std::vector<std::string> { c.iconName } : std::vector<std::string> {}) << c.title;
            EXPECT_TRUE(Settle(window));
            SaveScreenshot(window, "message-" + FileName(c.title));
            // Answering OK ends MessageBox, which blocks until then.
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
        });
        gtkDialogs.MessageBox("The list has been saved to /tmp/list.qor", c.title, c.icon);
        EXPECT_TRUE(shown) << c.title;
    }
}

TEST_F(GtkSheetTest, FileChoosersFitTheScreen)
{
    platform::GtkDialogs gtkDialogs;
    ASSERT_TRUE(gtkDialogs.Available());
    GdkRectangle screen;
    // The first monitor's work area is the space the choosers must fit, without panels.
    gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    platform::FileRequest load;
    load.title = "Load Playlist";
    load.filters = { { "QOR Screen Saver Playlist (*.qor)", "*.qor" } };
    platform::FileRequest save = load;
    save.save = true;
    save.title = "Save Playlist";
    struct Case {
        const char* title;
        std::function<void()> open;
    } cases[] = {
        { "Load Playlist", [&] { gtkDialogs.ChooseFile(load); } },
        { "Save Playlist", [&] { gtkDialogs.ChooseFile(save); } },
        { "Select Directory", [&] { gtkDialogs.ChooseFolder("Select Directory"); } },
    };
    for (const Case& c : cases) {
        // If the chooser never shows, the size stays zero and the width check fails.
        GdkRectangle shown {};
        WhenShown(c.title, [&](GtkWindow* window) {
            EXPECT_TRUE(Settle(window));
            gtk_window_get_position(window, &shown.x, &shown.y);
            gtk_window_get_size(window, &shown.width, &shown.height);
            SaveScreenshot(window, "chooser-" + FileName(c.title));
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        });
        // Each chooser blocks until the scheduled cancel answers it.
        c.open();
        EXPECT_GT(shown.width, 0) << c.title;
        EXPECT_LE(shown.width, screen.width) << c.title;
        EXPECT_LE(shown.height, screen.height) << c.title;
    }
}

// Typing over a selected number replaces it in one change, as the user sees it: no complaint
// about an empty field between the old number and the new one.
TEST_F(GtkSheetTest, TypingOverASelectedNumberReplacesIt)
{
    settings.m_nChangeTime = 15;
    std::vector<std::string> complaints;
    std::string shown;
    bool ok = Run(0, [&] {
        GtkWidget* seconds = Control(1002);
        ASSERT_TRUE(seconds && GTK_IS_ENTRY(seconds));
        ASSERT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(seconds))), "15");
        // Any message box is a complaint: it is noted and closed.
        std::function<void(GtkWindow*)> complain = [&](GtkWindow* box) {
            complaints.emplace_back(gtk_window_get_title(box));
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        };
        guint watch = WhenShown("Qorvane", complain);
        gtk_widget_grab_focus(seconds);
        // Selecting the whole text means the first key press replaces 15 rather than inserting
        // before it.
        gtk_editable_select_region(GTK_EDITABLE(seconds), 0, -1);
        for (guint key : { GDK_KEY_4, GDK_KEY_2 })
            PressKey(seconds, key);
        // Waits for either outcome: the entry reading 42, or a first complaint.
        Spin([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(seconds))) == "42" || !complaints.empty(); });
        shown = gtk_entry_get_text(GTK_ENTRY(seconds));
        // After a complaint the watch has already removed itself, so it is removed here only when
        // none came.
        if (complaints.empty())
            g_source_remove(watch);
        gtk_button_clicked(GTK_BUTTON(Button("OK")));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(complaints, std::vector<std::string> {});
    EXPECT_EQ(shown, "42");
    EXPECT_EQ(Stored("ChangeTime"), "42");
}

} // namespace
} // namespace qor::testing
