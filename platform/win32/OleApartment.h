#pragma once

namespace qor::platform::win32 {

// The calling thread's OLE apartment while this object lives: the browser control and the shell's
// dialogs (folders, files) need one. Apartments nest, so each user may hold its own.
class OleApartment {
public:
    OleApartment();
    ~OleApartment();
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;

    bool Ready() const { return m_ready; }

private:
    bool m_ready;
};

} // namespace qor::platform::win32
