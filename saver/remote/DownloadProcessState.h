#pragma once

#include <mutex>
#include <string>

namespace qor {

// What all downloads of one process share; the application object owns it for the process's life.
class CDownloadProcessState {
public:
    // Set from a download's successful start until its owner has handled the completion, so that
    // at most one download runs in the process. Used on the user-interface thread only.
    bool m_bDownloadBusy = false;

    // The "Last-Modified" text of the most recent download that had one; read and written by the
    // download threads.
    std::string LastModified() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastModified;
    }
    void SetLastModified(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_lastModified = std::move(text);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_lastModified;
};

} // namespace qor
