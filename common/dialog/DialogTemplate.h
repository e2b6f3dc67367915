#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

enum class ControlKind {
    Static,
    GroupBox,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    Edit,
    ComboBox,
    Slider,
    Spin,
    ListView,
    Icon,
    Bitmap,
};

// One control of a dialog layout, positions in dialog units as the resource script gives them.
struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    std::string text;
    int id = -1;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> styles; // style names; a cleared style is kept as "NOT NAME"

    bool HasStyle(std::string_view name) const;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;
    std::vector<ControlTemplate> controls; // in tab order

    const ControlTemplate* Find(int controlId) const;
};

// Reads the DIALOGEX statements of a resource script (the subset the program's layouts use: the
// usual control statements and CONTROL with the common control classes). Statements it does not
// know are skipped; `error` receives the first malformed line when there is one.
std::map<int, DialogTemplate> ParseDialogScript(std::string_view script, std::string* error = nullptr);

} // namespace qor::platform
