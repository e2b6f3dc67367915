// A WebKitGTK view alone, full screen, showing one address: the engine's own cost, which the
// benchmarks of the running program set beside the program's. The view is set up as the program
// sets up its own (no compositing, no scroll bars) and nothing else runs.
//
//   qor_bench_bare_view <address>
#include <webkit2/webkit2.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 || !gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usage: qor_bench_bare_view <address> (with a display)\n");
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare view");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    GdkRectangle screen {};
    gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
    gtk_window_set_default_size(GTK_WINDOW(window), screen.width, screen.height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new(
        "html, body { scrollbar-width: none !important; } ::-webkit-scrollbar { display: none !important; }",
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, style);
    webkit_user_style_sheet_unref(style);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "user-content-manager",
        content, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_move(GTK_WINDOW(window), screen.x, screen.y);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
