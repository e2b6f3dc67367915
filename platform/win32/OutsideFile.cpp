/*
 * Reads a whole file into text, refusing links, devices, pipes, directories and anything over a
 * size limit; the result holds either all the text or an error with empty text.
 */
#include "platform/OutsideFile.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace qor::platform {

namespace {

// Closes the handle it holds unless it is INVALID_HANDLE_VALUE, the failure value of CreateFileW.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) { }
    ~FileHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

OutsideFileRead ReadOutsideFile(const std::string& path, size_t limit)
{
    OutsideFileRead result;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than what it names; a link is then
    // refused below by its attributes. Named pipes and devices are refused by their file type.
    FileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        result.error = OutsideFileError::CannotOpen;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION facts {};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &facts)) {
        result.error = OutsideFileError::NotPlainFile;
        return result;
    }
    // A link counts as unopenable rather than as not plain.
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        result.error = OutsideFileError::CannotOpen;
        return result;
    }
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.error = OutsideFileError::NotPlainFile;
        return result;
    }
    // The size comes in two 32-bit halves; a limit of 0 accepts only empty files.
    unsigned long long size = (static_cast<unsigned long long>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    if (size > limit) {
        result.error = OutsideFileError::TooLarge;
        return result;
    }
    // size is at most limit here, so the reservation is bounded.
    result.text.reserve(static_cast<size_t>(size));
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            result.error = OutsideFileError::ReadFailed;
            break;
        }
        if (got == 0)
            break;
        // The file may grow after the size check, so each read is checked again; text.size() never
        // exceeds limit here, so the subtraction cannot wrap.
        if (got > limit - result.text.size()) {
            result.error = OutsideFileError::TooLarge;
            break;
        }
        result.text.append(buffer, got);
    }
    // A read error or overflow partway through leaves no partial text.
    if (!result.ok())
        result.text.clear();
    return result;
}

} // namespace qor::platform
