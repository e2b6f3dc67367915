#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qor {

// What all downloads of one process share; the application object owns it for the process's life.
class CDownloadProcessState {
public:
    // Set from a download's successful start until its owner has handled the completion, so that
    // at most one download runs in the process. Used on the user-interface thread only.
    bool m_bDownloadBusy = false;

    // The "Last-Modified" text of the last complete download of an address; empty when it had
    // none. Kept per address, so that two files sent with one date do not hide each other, and
    // read and written by the download threads.
    std::string LastModified(std::string_view address) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_lastModified.find(address);
        return found == m_lastModified.end() ? std::string() : found->second;
    }
    void SetLastModified(std::string_view address, std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_lastModified.insert_or_assign(std::string(address), std::move(text));
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_lastModified;
};

} // namespace qor
