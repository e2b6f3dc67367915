#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

// Runs a script in the top document the browser shows, for the few document operations the
// display needs (page measures, scrolling, image fitting). The browser control implements it.
class PageScript {
public:
    using Numbers = std::optional<std::vector<double>>;
    using NumbersCallback = std::function<void(Numbers)>;

    virtual ~PageScript() = default;

    // Evaluates `script`, whose value must be an array of numbers. `done` runs once on the
    // user-interface thread, possibly before this call returns, with the numbers, or with nothing
    // when there is no document, the script threw, or its value was not an array of numbers (a
    // script answers null when the document lacks what it looks for).
    virtual void EvaluateNumbers(const std::string& script, NumbersCallback done) = 0;

    // Has `changed` run on the user-interface thread whenever the height of the document on show,
    // or of its view, may have changed, so that nobody needs to look again and again. False when
    // the browser cannot tell: the caller then has to look from time to time.
    virtual bool WatchDocumentSize(std::function<void()> changed)
    {
        (void)changed;
        return false;
    }
};

} // namespace qor::platform
