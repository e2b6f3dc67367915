#pragma once

#include "platform/DownloadManagerLink.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace qor::platform::win32 {

// The GetRight download manager through its DDE service: service "GetRight", topic "DownloadInfo",
// item n (1, 2, ...) the nth active download as text. Each query runs on a thread of its own, with
// its own DDE instance, and ends at the first item that brings nothing within the time limit: the
// limit holds for each request, as GetRight answers one download at a time.
class GetRightLink final : public DownloadManagerLink {
public:
    // A manager that answered every item would keep a query going for ever; no band shows more.
    static constexpr int kMostRecords = 100;

    explicit GetRightLink(std::chrono::milliseconds limit = std::chrono::milliseconds(500));
    ~GetRightLink() override;
    GetRightLink(const GetRightLink&) = delete;
    GetRightLink& operator=(const GetRightLink&) = delete;

    void StartQuery() override;
    std::optional<std::vector<std::string>> TakeRecords() override;

private:
    // Shared by the link and its query's thread, which may outlive the link.
    struct State {
        std::mutex mutex;
        bool running = false; // a query's thread has not ended yet
        bool again = false;   // a query was asked for meanwhile: the thread runs one more
        std::optional<std::vector<std::string>> result;
    };
    // The thread's queries, one after another; each publishes its records once it has them.
    static void Run(State& state, std::chrono::milliseconds limit);
    static void Ask(State& state, std::chrono::milliseconds limit);

    const std::chrono::milliseconds m_limit;
    std::shared_ptr<State> m_state;
};

} // namespace qor::platform::win32
