/*
 * Reads a resource script's dialogs into templates keyed by dialog id: the script is cut into
 * lines, each line into tokens, and a small state machine walks from a DIALOGEX header through
 * CAPTION and BEGIN to the control statements and END. #define lines fill a symbol table from
 * which later words are replaced by numbers, so a define has to come before its use. A bad line is
 * skipped and only the first one is recorded in the error text, so parsing always runs to the end
 * of the script.
 */
#include "common/dialog/DialogTemplate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qor::platform {

bool ControlTemplate::HasStyle(std::string_view name) const
{
    return std::find(styles.begin(), styles.end(), name) != styles.end();
}

// Returns the first control with that id, or null; the pointer lives inside controls and is
// invalidated when that vector grows.
const ControlTemplate* DialogTemplate::Find(int controlId) const
{
    auto found = std::find_if(controls.begin(), controls.end(), [&](const ControlTemplate& c) { return c.id == controlId; });
    return found == controls.end() ? nullptr : &*found;
}

namespace {

struct Token {
    enum Kind { Word, Number, String, Comma, Bar } kind;
    std::string text;
    // Set only for Number tokens.
    long number = 0;
};

bool Tokenize(std::string_view line, std::vector<Token>& out)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == ',') {
            out.push_back({ Token::Comma, ",", 0 });
            ++i;
        } else if (c == '|') {
            out.push_back({ Token::Bar, "|", 0 });
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // A doubled quote stands for one quote character.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        text.push_back('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                // \n and \t become control characters and any other escaped character stands for
                // itself, e.g. a doubled backslash gives one.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                    i += 2;
                    continue;
                }
                text.push_back(line[i++]);
            }
            // An unclosed string fails the whole line.
            if (!closed)
                return false;
            out.push_back({ Token::String, std::move(text), 0 });
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            // The number runs over letters and digits so that 0x1F reads whole; strtol with base 0
            // takes 0x as hex and a leading 0 as octal, and any leftover character, as in 12px, 08
            // or a lone minus, fails the line.
            size_t start = i++;
            while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])))
                ++i;
            std::string text(line.substr(start, i - start));
            char* end = nullptr;
            long value = std::strtol(text.c_str(), &end, 0);
            if (*end != '\0')
                return false;
            out.push_back({ Token::Number, std::move(text), value });
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                ++i;
            out.push_back({ Token::Word, std::string(line.substr(start, i - start)), 0 });
        } else {
            // Any other character, e.g. a parenthesis, fails the line.
            return false;
        }
    }
    return true;
}

// Splits a statement's tokens at the commas into its arguments.
std::vector<std::vector<Token>> Arguments(const std::vector<Token>& tokens, size_t from)
{
    // Begins with one empty argument so that each comma opens the next; "a,,b" gives an empty
    // middle argument, and no tokens at all give no arguments.
    std::vector<std::vector<Token>> args(1);
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Comma)
            args.emplace_back();
        else
            args.back().push_back(tokens[i]);
    }
    if (args.size() == 1 && args[0].empty())
        args.clear();
    return args;
}

bool IntegerOf(const std::vector<Token>& arg, int& out)
{
    // An argument of several tokens, such as an expression, is not an integer.
    if (arg.size() != 1)
        return false;
    if (arg[0].kind == Token::Number) {
        out = int(arg[0].number);
        return true;
    }
    if (arg[0].kind == Token::Word) {
        // Besides numbers, only these three words are known, with the values of IDOK and IDCANCEL
        // in DialogControls.h; any other word works only if a #define had turned it into a number.
        if (arg[0].text == "IDC_STATIC") {
            out = -1;
            return true;
        }
        if (arg[0].text == "IDOK") {
            out = 1;
            return true;
        }
        if (arg[0].text == "IDCANCEL") {
            out = 2;
            return true;
        }
    }
    return false;
}

std::vector<std::string> StylesOf(const std::vector<Token>& arg)
{
    std::vector<std::string> styles;
    bool negate = false;
    // Bars and numbers are dropped, so "WS_TABSTOP | NOT WS_VISIBLE" gives WS_TABSTOP and "NOT
    // WS_VISIBLE"; NOT applies only to the next word.
    for (const Token& t : arg) {
        if (t.kind != Token::Word)
            continue;
        if (t.text == "NOT") {
            negate = true;
            continue;
        }
        styles.push_back(negate ? "NOT " + t.text : t.text);
        negate = false;
    }
    return styles;
}

ControlKind KindOfControlClass(const std::string& className, const std::vector<std::string>& styles)
{
    auto has = [&](std::string_view s) { return std::find(styles.begin(), styles.end(), s) != styles.end(); };
    // Any class not listed, including "Static", is a static control, an icon or a bitmap by its
    // SS_ style; a Button with no known BS_ style is a push button.
    if (className == "msctls_trackbar32")
        return ControlKind::Slider;
    if (className == "msctls_updown32")
        return ControlKind::Spin;
    if (className == "SysListView32")
        return ControlKind::ListView;
    if (className == "Button") {
        if (has("BS_AUTOCHECKBOX") || has("BS_CHECKBOX"))
            return ControlKind::CheckBox;
        if (has("BS_AUTORADIOBUTTON") || has("BS_RADIOBUTTON"))
            return ControlKind::RadioButton;
        if (has("BS_GROUPBOX"))
            return ControlKind::GroupBox;
        if (has("BS_DEFPUSHBUTTON"))
            return ControlKind::DefPushButton;
        return ControlKind::PushButton;
    }
    if (className == "Edit")
        return ControlKind::Edit;
    if (className == "ComboBox")
        return ControlKind::ComboBox;
    if (has("SS_ICON"))
        return ControlKind::Icon;
    if (has("SS_BITMAP"))
        return ControlKind::Bitmap;
    return ControlKind::Static;
}

// Parses one control statement; false when it is malformed.
bool ParseControl(const std::vector<Token>& tokens, ControlTemplate& control)
{
    // The caller passes only non-empty token lists, so tokens[0] exists.
    const std::string& keyword = tokens[0].text;
    auto args = Arguments(tokens, 1);
    static const std::map<std::string, ControlKind, std::less<>> kTextStatements = {
        { "LTEXT", ControlKind::Static },
        { "RTEXT", ControlKind::Static },
        { "CTEXT", ControlKind::Static },
        { "GROUPBOX", ControlKind::GroupBox },
        { "PUSHBUTTON", ControlKind::PushButton },
        { "DEFPUSHBUTTON", ControlKind::DefPushButton },
        { "AUTOCHECKBOX", ControlKind::CheckBox },
        { "CHECKBOX", ControlKind::CheckBox },
        { "AUTORADIOBUTTON", ControlKind::RadioButton },
        { "RADIOBUTTON", ControlKind::RadioButton },
    };
    // Index of the x argument; x, y, width and height follow it in that order.
    size_t geometry = 0;
    if (auto found = kTextStatements.find(keyword); found != kTextStatements.end()) {
        // The form is text, id, x, y, width, height and an optional style argument.
        if (args.size() < 6 || args[0].size() != 1 || args[0][0].kind != Token::String)
            return false;
        control.kind = found->second;
        control.text = args[0][0].text;
        if (!IntegerOf(args[1], control.id))
            return false;
        geometry = 2;
        // RTEXT and CTEXT get their alignment style; LTEXT gets none.
        if (keyword != "LTEXT" && keyword != "GROUPBOX" && keyword.find("TEXT") != std::string::npos)
            control.styles.push_back(keyword == "RTEXT" ? "SS_RIGHT" : "SS_CENTER");
        // A style argument replaces the whole list, alignment style included.
        if (args.size() > 6)
            control.styles = StylesOf(args[6]);
    } else if (keyword == "EDITTEXT" || keyword == "COMBOBOX") {
        // The form is id, x, y, width, height and an optional style argument, with no text.
        if (args.size() < 5 || !IntegerOf(args[0], control.id))
            return false;
        control.kind = keyword == "EDITTEXT" ? ControlKind::Edit : ControlKind::ComboBox;
        geometry = 1;
        if (args.size() > 5)
            control.styles = StylesOf(args[5]);
    } else if (keyword == "ICON") {
        // The form is resource, id, x, y; the size is fixed at 20 by 20 and later arguments are
        // ignored.
        if (args.size() < 4 || !IntegerOf(args[1], control.id))
            return false;
        control.kind = ControlKind::Icon;
        control.text = args[0].size() == 1 ? args[0][0].text : std::string();
        int x = 0, y = 0;
        if (!IntegerOf(args[2], x) || !IntegerOf(args[3], y))
            return false;
        control.x = x;
        control.y = y;
        control.width = control.height = 20;
        return true;
    } else if (keyword == "CONTROL") {
        // The form is text, id, class, style, x, y, width, height; the kind comes from the class
        // and styles together.
        if (args.size() < 8 || args[0].size() != 1 || args[0][0].kind != Token::String || args[2].size() != 1
            || args[2][0].kind != Token::String || !IntegerOf(args[1], control.id))
            return false;
        control.text = args[0][0].text;
        control.styles = StylesOf(args[3]);
        control.kind = KindOfControlClass(args[2][0].text, control.styles);
        geometry = 4;
    } else {
        return false;
    }
    // Arguments after the height are ignored.
    return IntegerOf(args[geometry], control.x) && IntegerOf(args[geometry + 1], control.y)
        && IntegerOf(args[geometry + 2], control.width) && IntegerOf(args[geometry + 3], control.height);
}

// "#define NAME NUMBER" names an id, as the header of control ids does; other preprocessor lines
// (the include of that header is replaced by its text when the script is built in) are skipped.
void ReadDefine(std::string_view line, std::map<std::string, long, std::less<>>& symbols)
{
    // The tokenizer skips spaces, so "# define" is read like "#define".
    line.remove_prefix(line.find('#') + 1);
    std::vector<Token> tokens;
    // Anything else, such as #include or a define of an expression, is ignored without an error.
    if (!Tokenize(line, tokens) || tokens.size() != 3 || tokens[0].text != "define" || tokens[1].kind != Token::Word
        || tokens[2].kind != Token::Number)
        return;
    // A later define of the same name replaces the earlier value.
    symbols[tokens[1].text] = tokens[2].number;
}

} // namespace

std::map<int, DialogTemplate> ParseDialogScript(std::string_view script, std::string* error)
{
    std::map<int, DialogTemplate> dialogs;
    std::map<std::string, long, std::less<>> symbols;
    DialogTemplate* current = nullptr;
    bool inBody = false;
    size_t lineNumber = 0;
    // The line number counts from 1; only the first failure is kept, and a null error records
    // nothing.
    auto fail = [&](std::string_view line) {
        if (error && error->empty())
            *error = "line " + std::to_string(lineNumber) + ": " + std::string(line);
    };

    while (!script.empty()) {
        size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        ++lineNumber;
        // Drops the carriage return of CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // For a blank line both finds give npos, so blank lines also go to ReadDefine, which finds
        // no tokens in them and ignores them.
        if (line.find_first_not_of(" \t") == line.find('#')) {
            ReadDefine(line, symbols);
            continue;
        }
        std::vector<Token> tokens;
        if (!Tokenize(line, tokens)) {
            fail(line);
            continue;
        }
        for (Token& token : tokens) {
            // A defined word becomes a Number with its value but keeps its name as text, e.g.
            // IDC_NAME defined as 1001 reads as 1001.
            auto symbol = token.kind == Token::Word ? symbols.find(token.text) : symbols.end();
            if (symbol != symbols.end())
                token = { Token::Number, token.text, symbol->second };
        }
        if (tokens.empty())
            continue;

        // Outside a dialog only "<id> DIALOGEX x, y, width, height" lines count; every other line
        // is ignored.
        if (!current) {
            int id = 0;
            if (tokens.size() >= 2 && tokens[1].kind == Token::Word && tokens[1].text == "DIALOGEX"
                && IntegerOf({ tokens[0] }, id)) {
                auto args = Arguments(tokens, 2);
                // A pointer into the map stays valid as later dialogs are added, and a repeated id
                // reopens the same template, appending its controls to the earlier ones.
                current = &dialogs[id];
                current->id = id;
                // A header with a bad size still opens the dialog, with the failure recorded.
                if (args.size() < 4 || !IntegerOf(args[2], current->width) || !IntegerOf(args[3], current->height))
                    fail(line);
            }
            continue;
        }
        const std::string& keyword = tokens[0].text;
        // Between the header and BEGIN only CAPTION is read; other header lines are skipped.
        if (!inBody) {
            if (keyword == "CAPTION" && tokens.size() >= 2 && tokens[1].kind == Token::String)
                current->caption = tokens[1].text;
            else if (keyword == "BEGIN")
                inBody = true;
            continue;
        }
        // No nesting is tracked: the first END closes the dialog.
        if (keyword == "END") {
            inBody = false;
            current = nullptr;
            continue;
        }
        ControlTemplate control;
        if (ParseControl(tokens, control))
            current->controls.push_back(std::move(control));
        else
            fail(line);
    }
    return dialogs;
}

} // namespace qor::platform
