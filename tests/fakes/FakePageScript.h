#pragma once

#include "platform/PageScript.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qor::testing {

// A page that answers scripts through `respond`, at once or, when deferred, only when the test
// calls AnswerAll / AnswerNext. Every script run is kept in `scripts`.
class FakePageScript final : public platform::PageScript {
public:
    using Responder = std::function<Numbers(const std::string& script)>;

    explicit FakePageScript(Responder responder = [](const std::string&) { return Numbers {}; })
        : respond(std::move(responder))
    {
    }

    void EvaluateNumbers(const std::string& script, NumbersCallback done) override
    {
        scripts.push_back(script);
        if (deferred) {
            m_pending.emplace_back(script, std::move(done));
            return;
        }
        done(respond(script));
    }

    bool WatchDocumentSize(std::function<void()> changed) override
    {
        sizeChanged = std::move(changed);
        return watchesSize;
    }

    bool AnswerNext()
    {
        if (m_pending.empty())
            return false;
        auto [script, done] = std::move(m_pending.front());
        m_pending.pop_front();
        done(respond(script));
        return true;
    }
    void AnswerAll()
    {
        while (AnswerNext()) { }
    }
    size_t PendingCount() const { return m_pending.size(); }

    Responder respond;
    bool deferred = false;
    bool watchesSize = false;            // whether it tells of size changes
    std::function<void()> sizeChanged;   // what it calls then
    std::vector<std::string> scripts;

private:
    std::deque<std::pair<std::string, NumbersCallback>> m_pending;
};

} // namespace qor::testing
