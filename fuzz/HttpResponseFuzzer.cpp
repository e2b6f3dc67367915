// An HTTP answer as the download worker takes it: the input is split into the head's fields and
// the body, served by a scripted transport, and the worker's completion must keep its promises:
// it completes, and never keeps more than the bound.
#include "fuzz/FuzzCheck.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace qor;

// Takes the text up to the next newline (all of it when there is none).
std::string_view NextLine(std::string_view& rest)
{
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

std::optional<std::string> Header(std::string_view line)
{
    if (line == "-")
        return std::nullopt;
    return std::string(line);
}

class Owner final : public platform::MessageTarget {
public:
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message == WM_DOWNLOAD_COMPLETE) {
            completed = true;
            bytes = size_t(wParam);
            status = int(lParam);
        }
    }
    bool completed = false;
    size_t bytes = 0;
    int status = -1;
};

} // namespace

// Input: status code, content type, last modified, content length (each a line, "-" for absent),
// then the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    testing::FakeHttpTransport::Response response;
    std::string_view code = NextLine(rest);
    response.head.statusCode = code.empty() ? 200 : int(static_cast<unsigned char>(code[0])) * 3;
    response.head.contentType = Header(NextLine(rest));
    response.head.lastModified = Header(NextLine(rest));
    response.head.contentLength = Header(NextLine(rest));
    response.body = std::string(rest);
    response.pieceBytes = 1 + size % 4096;

    testing::FakeEventLoop loop;
    testing::FakeNetworkState network;
    CDownloadProcessState shared;
    Owner owner;
    {
        auto transport = std::make_unique<testing::FakeHttpTransport>(response);
        CDownloadWorker worker(loop, std::move(transport), network, shared);
        worker.SetNotifyWindow(loop.Register(owner));
        QOR_FUZZ_CHECK(worker.StartDownload("http://fuzz.test/file.txt", "") == CDownloadWorker::kStarted);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!owner.completed && std::chrono::steady_clock::now() < deadline) {
            loop.DeliverPosted();
            std::this_thread::yield();
        }
        QOR_FUZZ_CHECK(owner.completed);
        std::string text = worker.GetResultText();
        QOR_FUZZ_CHECK(owner.bytes <= CDownloadWorker::kMaxBodyBytes);
        QOR_FUZZ_CHECK(text.size() <= owner.bytes);
        worker.ReleaseResult();
    }
    return 0;
}
