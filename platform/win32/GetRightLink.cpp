#include "platform/win32/GetRightLink.h"

#include <windows.h>
#include <ddeml.h>

#include <memory>
#include <thread>
#include <utility>

namespace qor::platform::win32 {

namespace {

HDDEDATA CALLBACK IgnoreEverything(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// A DDE client instance of the calling thread, and the string handles made in it.
class DdeClient {
public:
    DdeClient()
    {
        if (DdeInitializeA(&m_instance, &IgnoreEverything, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
            m_instance = 0;
    }
    ~DdeClient()
    {
        if (m_instance)
            DdeUninitialize(m_instance);
    }
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    DWORD Instance() const { return m_instance; }

private:
    DWORD m_instance = 0;
};

class DdeString {
public:
    DdeString(DWORD instance, const char* text)
        : m_instance(instance)
        , m_handle(instance ? DdeCreateStringHandleA(instance, text, CP_WINANSI) : nullptr)
    {
    }
    ~DdeString()
    {
        if (m_handle)
            DdeFreeStringHandle(m_instance, m_handle);
    }
    DdeString(const DdeString&) = delete;
    DdeString& operator=(const DdeString&) = delete;

    HSZ Handle() const { return m_handle; }

private:
    DWORD m_instance;
    HSZ m_handle;
};

class DdeConversation {
public:
    DdeConversation(DWORD instance, HSZ service, HSZ topic)
        : m_conversation(service && topic ? DdeConnect(instance, service, topic, nullptr) : nullptr)
    {
    }
    ~DdeConversation()
    {
        if (m_conversation)
            DdeDisconnect(m_conversation);
    }
    DdeConversation(const DdeConversation&) = delete;
    DdeConversation& operator=(const DdeConversation&) = delete;

    HCONV Handle() const { return m_conversation; }

private:
    HCONV m_conversation;
};

} // namespace

GetRightLink::GetRightLink(std::chrono::milliseconds limit)
    : m_limit(limit)
    , m_state(std::make_shared<State>())
{
}

// A query still under way ends by itself: its thread owns what it uses, and a manager that stalls
// never holds up the window's end.
GetRightLink::~GetRightLink() = default;

void GetRightLink::StartQuery()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->running) {
        // The conversation before may still be ending (a stalled manager): this query follows it.
        m_state->again = true;
        return;
    }
    m_state->running = true;
    m_state->result.reset();
    std::thread([state = m_state, limit = m_limit] { Run(*state, limit); }).detach();
}

std::optional<std::vector<std::string>> GetRightLink::TakeRecords()
{
    std::lock_guard lock(m_state->mutex);
    return std::exchange(m_state->result, std::nullopt);
}

void GetRightLink::Run(State& state, std::chrono::milliseconds limit)
{
    for (;;) {
        Ask(state, limit);
        std::lock_guard lock(state.mutex);
        if (!state.again) {
            state.running = false;
            return;
        }
        state.again = false;
    }
}

void GetRightLink::Ask(State& state, std::chrono::milliseconds limit)
{
    std::vector<std::string> records;
    DdeClient client;
    DdeString service(client.Instance(), "GetRight");
    DdeString topic(client.Instance(), "DownloadInfo");
    // One conversation for each item: after a request that brought data, some DDE servers take
    // the next request on the same conversation for an acknowledgement.
    for (int item = 1; item <= kMostRecords; ++item) {
        DdeConversation conversation(client.Instance(), service.Handle(), topic.Handle());
        if (!conversation.Handle())
            break;
        DdeString name(client.Instance(), std::to_string(item).c_str());
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation.Handle(), name.Handle(), CF_TEXT, XTYP_REQUEST,
            DWORD(limit.count()), nullptr);
        if (!data) {
            // The records are the caller's now: ending the conversation may wait on a stalled manager.
            std::lock_guard lock(state.mutex);
            state.result = std::move(records);
            return;
        }
        DWORD size = 0;
        const BYTE* bytes = DdeAccessData(data, &size);
        std::string text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
        if (bytes)
            DdeUnaccessData(data);
        DdeFreeDataHandle(data);
        // A text item ends at its terminating zero.
        if (size_t end = text.find('\0'); end != std::string::npos)
            text.resize(end);
        records.push_back(std::move(text));
    }
    std::lock_guard lock(state.mutex);
    state.result = std::move(records);
}

} // namespace qor::platform::win32
