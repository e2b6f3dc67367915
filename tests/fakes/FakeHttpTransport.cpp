/*
 * Implements the scripted HTTP transport. Get logs each request, chooses the response set for its
 * path or else the common one, and plays it to the sink: the head, then the body in pieceBytes
 * chunks until the sink asks to stop. A scripted error ends the call before the head unless
 * headFirst is set, in which case it ends the call after the whole body. One mutex guards the
 * scripted responses, the request log and the byte count, but the sink callbacks run without it
 * held.
 */
#include "tests/fakes/FakeHttpTransport.h"

#include <algorithm>

namespace qor::testing {

FakeHttpTransport::Response FakeHttpTransport::TextResponse(std::string body, std::string contentType)
{
    Response response;
    response.head.statusCode = 200;
    response.head.contentType = std::move(contentType);
    // Content length is the body size in decimal, for example "5" for "hello".
    response.head.contentLength = std::to_string(body.size());
    response.body = std::move(body);
    return response;
}

bool FakeHttpTransport::OpenSession()
{
    if (m_failOpen)
        return false;
    // Only a change from closed to open counts, so repeated opens count as one session.
    if (!m_session)
        ++m_sessionsOpened;
    m_session = true;
    return true;
}

void FakeHttpTransport::CloseSession()
{
    if (m_session)
        ++m_sessionsClosed;
    m_session = false;
}

platform::HttpResult FakeHttpTransport::Get(const platform::HttpRequest& request, platform::HttpResponseSink& sink)
{
    Response response;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        // The logged copy keeps no cancel value.
        m_requests.back().cancel = nullptr;
        auto own = m_byPath.find(request.path);
        response = own != m_byPath.end() ? own->second : m_response;
        // The count is reset for each request, so it always describes the latest transfer.
        m_bodyBytesTaken = 0;
    }
    if (response.error != platform::HttpError::None && !response.headFirst)
        return { response.error, "scripted failure" };
    // A sink that refuses the head gets no body, and the call returns an empty result.
    if (!sink.OnResponseHead(response.head))
        return {};
    size_t taken = 0;
    // For example, a 5000-byte body in 2048-byte pieces arrives as 2048, 2048 and 904 bytes.
    for (size_t at = 0; at < response.body.size(); at += response.pieceBytes) {
        std::string_view piece = std::string_view(response.body).substr(at, response.pieceBytes);
        bool more = sink.OnBodyData(piece);
        taken += piece.size();
        if (!more) {
            std::lock_guard lock(m_mutex);
            // The piece the sink refused is still counted, because it was handed over in full.
            m_bodyBytesTaken = taken;
            return {};
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_bodyBytesTaken = taken;
    }
    // Reached only with headFirst set, after the head and the whole body were delivered.
    if (response.error != platform::HttpError::None)
        return { response.error, "scripted failure" };
    return {};
}

void FakeHttpTransport::SetResponse(Response response)
{
    std::lock_guard lock(m_mutex);
    m_response = std::move(response);
}

void FakeHttpTransport::SetResponseFor(std::string path, Response response)
{
    std::lock_guard lock(m_mutex);
    m_byPath.insert_or_assign(std::move(path), std::move(response));
}

std::vector<platform::HttpRequest> FakeHttpTransport::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace qor::testing
