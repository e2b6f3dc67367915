#pragma once

#include "platform/Dialogs.h"
#include "platform/linux/GObjectPtr.h"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <set>

namespace qor::platform {

// Draws one dialog or page from its layout with GTK widgets and relays what the user does to
// its controls. The widgets show the controls' state; nothing here decides anything.
class DialogView final : public DialogControls::Observer {
public:
    explicit DialogView(DialogLogic& logic);
    ~DialogView() override;
    DialogView(const DialogView&) = delete;
    DialogView& operator=(const DialogView&) = delete;

    // The container holding the controls (owned by its parent once added).
    GtkWidget* Widget() const { return m_area.get(); }
    // The default push button, or null.
    GtkWidget* DefaultButton() const { return m_defaultButton; }
    GtkWidget* WidgetOf(int id) const;
    // Runs when an edit's Enter key is pressed (dialogs press their default button).
    void SetOnActivate(std::function<void(int id)> onActivate) { m_onActivate = std::move(onActivate); }

    // From now on nothing the widgets report reaches the logic (their window is closing).
    void Freeze();
    // Hands the logic what was typed into the edits and not yet reported.
    void CommitEdits();

    void ControlChanged(int id) override;
    void FocusChanged(int id) override;

private:
    struct Control {
        GtkWidget* widget = nullptr;   // what is placed
        GtkWidget* inner = nullptr;    // the label of a link, the list's tree view
        GObjectPtr<GtkListStore> store; // list rows
        int buddy = 0;                 // a spin's edit
        bool multiline = false;        // a button whose label wraps
    };

    void Build();
    void MeasureFont();
    // Dialog units to pixels: a quarter of the dialog font's average character width across, an
    // eighth of its line height down, as the layouts were measured.
    int PxX(int units) const;
    int PxY(int units) const;
    GtkWidget* MakeWidget(const ControlTemplate& control, Control& made);
    void Show(int id, Control& control);
    void ShowList(int id, Control& control);
    void Relay(std::function<void()> action);
    int IdOf(GtkWidget* widget) const;
    void Spin(int spinId, int step);

    static void OnClicked(GtkButton* button, gpointer self);
    static void OnToggled(GtkToggleButton* button, gpointer self);
    static void OnEditChanged(GtkEditable* editable, gpointer self);
    static gboolean OnFocusOut(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnFocusIn(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnActivate(GtkEntry* entry, gpointer self);
    static void OnComboChanged(GtkComboBox* combo, gpointer self);
    static void OnScaleChanged(GtkRange* range, gpointer self);
    static gboolean OnLinkPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnLinkCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
    static gboolean OnSwatchDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static void OnRowToggled(GtkCellRendererToggle* renderer, gchar* path, gpointer self);
    static void OnRowActivated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer self);
    static void OnSelectionChanged(GtkTreeSelection* selection, gpointer self);
    static void OnDragReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
        guint info, guint time, gpointer self);

    DialogLogic& m_logic;
    DialogControls& m_controls;
    GObjectPtr<GtkWidget> m_area;
    GtkWidget* m_defaultButton = nullptr;
    double m_charWidth = 0;  // the dialog font's average character width in pixels
    double m_lineHeight = 0; // and its line height
    std::map<int, Control> m_widgets;
    std::function<void(int)> m_onActivate;
    int m_updating = 0; // >0 while the view itself changes widgets: their signals are not the user's
    std::set<int> m_typedEdits; // edits changed since the logic last heard of them
    guint m_commitSource = 0;
};

// An image of the theme's icon `name`, or of its symbolic form where the theme has only that.
GtkWidget* ThemedImage(const char* name, GtkIconSize size);

// "&Help" as GTK writes a mnemonic: "_Help"; "&&" is a plain "&" and "_" is doubled.
std::string MnemonicText(std::string_view text);

} // namespace qor::platform
