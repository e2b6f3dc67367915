#pragma once

#include <objbase.h>

#include <utility>

namespace qor::platform::win32 {

// Owns one reference to a COM object and releases it on every path.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes a new reference to `object`.
    explicit ComPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) { }
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) { }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Adopts a reference the caller already owns (one handed out by a COM call).
    static ComPtr Adopt(T* object)
    {
        ComPtr owner;
        owner.m_object = object;
        return owner;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // For a COM call that hands out a new reference: what was held is released first.
    T** Out()
    {
        Reset();
        return &m_object;
    }
    // Hands the reference to a caller that will release it (a COM out parameter).
    T* Detach() { return std::exchange(m_object, nullptr); }

    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }

    // The object's interface `U`, or nothing when it does not answer it.
    template <typename U>
    ComPtr<U> As() const
    {
        ComPtr<U> other;
        if (m_object)
            m_object->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.Out()));
        return other;
    }

private:
    T* m_object = nullptr;
};

} // namespace qor::platform::win32
