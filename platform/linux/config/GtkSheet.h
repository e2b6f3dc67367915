#pragma once

#include "platform/Dialogs.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/config/DialogView.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace qor::platform {

class GtkDialogs;

// The configuration sheet's window: the pages as notebook tabs, OK, Cancel, Apply and Help, the
// Preview button, the two "Configuration for:" labels and the banner. It takes window messages
// from other processes (the reload after a remote update) by its title.
class GtkSheet final : public SheetLogic::Observer {
public:
    GtkSheet(GtkDialogs& dialogs, SheetLogic& sheet);
    ~GtkSheet() override;
    GtkSheet(const GtkSheet&) = delete;
    GtkSheet& operator=(const GtkSheet&) = delete;

    GtkWindow* Window() const { return GTK_WINDOW(m_window.get()); }
    void Present();

    void PagesChanged() override;
    void ActivePageChanged() override;
    void ButtonsChanged() override;

private:
    void BuildPages();
    void Press(SheetLogic::Button button);
    // What was typed on every page reaches the logic before a button or a tab acts on it.
    void CommitEdits();

    static void OnSwitchPage(GtkNotebook* notebook, GtkWidget* page, guint index, gpointer self);
    static GdkFilterReturn FilterMessage(GdkXEvent* xevent, GdkEvent* event, gpointer self);

    GtkDialogs& m_dialogs;
    SheetLogic& m_sheet;
    GObjectPtr<GtkWidget> m_window;
    GtkWidget* m_notebook = nullptr;
    GtkWidget* m_ok = nullptr;
    GtkWidget* m_apply = nullptr;
    GtkWidget* m_configFor = nullptr;
    GtkWidget* m_configUser = nullptr;
    std::vector<std::unique_ptr<DialogView>> m_views;
    int m_switching = 0;
    bool m_filtering = false;
};

} // namespace qor::platform
