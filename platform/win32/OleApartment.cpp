/*
 * OLE is initialized on construction; only a successful start is undone on destruction.
 */
#include "platform/win32/OleApartment.h"

#include <ole2.h>

namespace qor::platform::win32 {

OleApartment::OleApartment()
    : m_ready(SUCCEEDED(OleInitialize(nullptr)))
{
}

OleApartment::~OleApartment()
{
    if (m_ready)
        OleUninitialize();
}

} // namespace qor::platform::win32
