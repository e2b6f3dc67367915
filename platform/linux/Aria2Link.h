#pragma once

#include "platform/DownloadManagerLink.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace qor::platform {

// The aria2 download manager's JSON-RPC interface on this machine (127.0.0.1 only): its active
// downloads, one request per query with a time limit, run on a thread of the link's own. A
// manager started with an RPC secret answers only requests that carry it.
class Aria2Link final : public DownloadManagerLink {
public:
    explicit Aria2Link(uint16_t port, std::string secret = {},
        std::chrono::milliseconds limit = std::chrono::milliseconds(500));
    ~Aria2Link() override;
    Aria2Link(const Aria2Link&) = delete;
    Aria2Link& operator=(const Aria2Link&) = delete;

    void StartQuery() override;
    std::optional<std::vector<std::string>> TakeRecords() override;

    // The records of an aria2.tellActive answer; none for an error answer or text that is not one.
    static std::vector<std::string> RecordsFromAnswer(const std::string& json);
    // The aria2.tellActive request, with the secret as its first parameter when there is one.
    static std::string RequestBody(const std::string& secret);

private:
    void Run();

    const uint16_t m_port;
    const std::string m_request;
    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    bool m_running = false;
    std::optional<std::vector<std::string>> m_result;
    std::thread m_worker;
};

} // namespace qor::platform
