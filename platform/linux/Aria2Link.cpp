/*
 * Asks a download manager on this machine for its active downloads over JSON-RPC, on a worker
 * thread so the caller never waits. StartQuery launches at most one query at a time; Run posts the
 * request body built once in the constructor, turns the answer into text records, and stores them
 * under the mutex as it clears m_running. TakeRecords hands a finished result over once: nothing
 * while a query runs or after the result was taken, and an empty list when the query failed.
 */
#include "platform/linux/Aria2Link.h"

#include "platform/linux/GObjectPtr.h"

#include <curl/curl.h>
#include <json-glib/json-glib.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <string>

namespace qor::platform {

namespace {

// Only these fields are asked for, so the answer carries no more than the records use.
constexpr const char* kWantedKeys[] = { "totalLength", "completedLength", "downloadSpeed", "files", "bittorrent" };

// Answers larger than this are not a download list.
constexpr size_t kMaxAnswer = 4 * 1024 * 1024;

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* answer = static_cast<std::string*>(user);
    // Returning less than was offered makes curl end the transfer with an error, so an answer past
    // 4 MiB fails the query instead of growing without bound.
    if (answer->size() + size * count > kMaxAnswer)
        return 0;
    answer->append(data, size * count);
    return size * count;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Empty for a null object, a missing member or a value that is not a string; the byte counts and
// speed are read through here as text too.
std::string Member(JsonObject* object, const char* name)
{
    if (!object || !json_object_has_member(object, name))
        return {};
    JsonNode* node = json_object_get_member(object, name);
    if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
        return {};
    return json_node_get_string(node);
}

JsonObject* ObjectMember(JsonObject* object, const char* name)
{
    if (!object || !json_object_has_member(object, name))
        return nullptr;
    JsonNode* node = json_object_get_member(object, name);
    return JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
}

JsonArray* ArrayMember(JsonObject* object, const char* name)
{
    if (!object || !json_object_has_member(object, name))
        return nullptr;
    JsonNode* node = json_object_get_member(object, name);
    return JSON_NODE_HOLDS_ARRAY(node) ? json_node_get_array(node) : nullptr;
}

JsonObject* FirstObject(JsonArray* array)
{
    if (!array || json_array_get_length(array) == 0)
        return nullptr;
    JsonNode* node = json_array_get_element(array, 0);
    return JSON_NODE_HOLDS_OBJECT(node) ? json_node_get_object(node) : nullptr;
}

// Trailing slashes go first, so "a/b/" gives "b"; a path with no slash comes back whole.
std::string LastPathPart(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a user knows the download by: its torrent's name, else its file's, else its address's.
std::string DownloadName(JsonObject* download)
{
    // Each helper passes null on, so a download without a bittorrent or info member just yields an
    // empty name here.
    std::string name = Member(ObjectMember(ObjectMember(download, "bittorrent"), "info"), "name");
    if (!name.empty())
        return name;
    JsonObject* file = FirstObject(ArrayMember(download, "files"));
    name = LastPathPart(Member(file, "path"));
    if (name.empty())
        name = LastPathPart(Member(FirstObject(ArrayMember(file, "uris")), "uri"));
    return name;
}

// A text as one field of a record: a bar would shift the fields after it.
std::string Field(std::string text)
{
    // Bars become spaces, so a name "a|b" is written as "a b" and the record keeps its field
    // count.
    for (char& c : text)
        if (c == '|')
            c = ' ';
    return text;
}

long long Number(const std::string& text)
{
    // Empty or non-numeric text gives 0, which Percent treats as unknown.
    return std::strtoll(text.c_str(), nullptr, 10); // saturates at the limits of long long
}

// How far a download has come, 0 to 100, whatever figures the manager sends: a product of two
// outside figures could overflow, so the division is done in a wider type.
long long Percent(long long done, long long total)
{
    // A total of 2048 with 512 done gives 25; a zero, negative or unknown figure gives 0.
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    return static_cast<long long>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
}

} // namespace

Aria2Link::Aria2Link(uint16_t port, std::string secret, std::chrono::milliseconds limit)
    : m_port(port)
    , m_request(RequestBody(secret))
    , m_limit(limit)
{
    // Paired with curl_global_cleanup in the destructor, which runs only after the worker is
    // joined.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

Aria2Link::~Aria2Link()
{
    // Joined before the global cleanup, since a running worker may still be using curl.
    if (m_worker.joinable())
        m_worker.join(); // at most the time limit
    curl_global_cleanup();
}

void Aria2Link::StartQuery()
{
    {
        std::lock_guard lock(m_mutex);
        // A query in flight is left alone: no second worker starts and its result stays due.
        if (m_running)
            return;
        m_running = true;
        // A result never taken from an earlier query is dropped, so TakeRecords waits for this
        // one.
        m_result.reset();
    }
    // Joined outside the lock, since the old worker takes the mutex as its last step.
    if (m_worker.joinable())
        m_worker.join(); // finished already: it cleared m_running
    m_worker = std::thread([this] { Run(); });
}

std::optional<std::vector<std::string>> Aria2Link::TakeRecords()
{
    std::lock_guard lock(m_mutex);
    // Nothing to take while a query runs, even if an older result existed, because StartQuery
    // cleared it.
    if (m_running)
        return std::nullopt;
    return std::exchange(m_result, std::nullopt);
}

void Aria2Link::Run()
{
    std::string answer;
    bool ok = false;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    std::unique_ptr<curl_slist, SlistFree> headers(curl_slist_append(nullptr, "Content-Type: application/json"));
    if (curl && headers) {
        const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/jsonrpc";
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*"); // the manager is local: never through a proxy
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, m_request.c_str());
        // Bounds the whole transfer, connecting included, by m_limit.
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(m_limit.count()));
        // Keeps curl from using signals for its time limit, which a program with several threads
        // needs.
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
        long status = 0;
        // Only a finished transfer answered with HTTP status 200 counts; anything else stores an
        // empty list, so the query still reads as done.
        ok = curl_easy_perform(curl.get()) == CURLE_OK
            && curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    }
    // Parsed before taking the lock, so TakeRecords is never held up by the parsing.
    std::vector<std::string> records = ok ? RecordsFromAnswer(answer) : std::vector<std::string> {};
    std::lock_guard lock(m_mutex);
    m_result = std::move(records);
    m_running = false;
}

std::string Aria2Link::RequestBody(const std::string& secret)
{
    // Built with the JSON library so that any character of the secret stays inside its string.
    GObjectPtr<JsonBuilder> builder(json_builder_new());
    json_builder_begin_object(builder.get());
    json_builder_set_member_name(builder.get(), "jsonrpc");
    json_builder_add_string_value(builder.get(), "2.0");
    json_builder_set_member_name(builder.get(), "id");
    json_builder_add_string_value(builder.get(), "qorvane");
    json_builder_set_member_name(builder.get(), "method");
    json_builder_add_string_value(builder.get(), "aria2.tellActive");
    json_builder_set_member_name(builder.get(), "params");
    json_builder_begin_array(builder.get());
    // With no secret the token is left out, and params holds only the list of wanted keys.
    if (!secret.empty())
        json_builder_add_string_value(builder.get(), ("token:" + secret).c_str());
    json_builder_begin_array(builder.get());
    for (const char* key : kWantedKeys)
        json_builder_add_string_value(builder.get(), key);
    json_builder_end_array(builder.get());
    json_builder_end_array(builder.get());
    json_builder_end_object(builder.get());

    // The builder's root is handed over as a new reference, released with json_node_unref.
    std::unique_ptr<JsonNode, void (*)(JsonNode*)> root(json_builder_get_root(builder.get()), json_node_unref);
    GObjectPtr<JsonGenerator> generator(json_generator_new());
    json_generator_set_root(generator.get(), root.get());
    std::unique_ptr<gchar, void (*)(gpointer)> text(json_generator_to_data(generator.get(), nullptr), g_free);
    // Empty when the generator produced no text.
    return text ? std::string(text.get()) : std::string();
}

std::vector<std::string> Aria2Link::RecordsFromAnswer(const std::string& json)
{
    std::vector<std::string> records;
    GObjectPtr<JsonParser> parser(json_parser_new());
    // Text that does not parse, a root that is not an object or a missing result array all give no
    // records.
    if (!json_parser_load_from_data(parser.get(), json.data(), static_cast<gssize>(json.size()), nullptr))
        return records;
    JsonNode* root = json_parser_get_root(parser.get());
    if (!root || !JSON_NODE_HOLDS_OBJECT(root))
        return records;
    JsonArray* downloads = ArrayMember(json_node_get_object(root), "result");
    if (!downloads)
        return records;
    for (guint i = 0; i < json_array_get_length(downloads); ++i) {
        JsonNode* node = json_array_get_element(downloads, i);
        if (!JSON_NODE_HOLDS_OBJECT(node))
            continue;
        JsonObject* download = json_node_get_object(node);
        const std::string total = Member(download, "totalLength");
        const long long percent = Percent(Number(Member(download, "completedLength")), Number(total));
        // A download named a.iso of 2048 bytes with 512 done at 100 bytes a second gives
        // "a.iso|2048|25%|100|".
        records.push_back(Field(DownloadName(download)) + "|" + Field(total) + "|" + std::to_string(percent) + "%|"
            + Field(Member(download, "downloadSpeed")) + "|");
    }
    return records;
}

} // namespace qor::platform
