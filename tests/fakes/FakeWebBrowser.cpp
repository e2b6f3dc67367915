/*
 * Implements the COM test objects: script objects that answer named members, a document that hands
 * out its engine, a browser control that records the container's calls, its single-sink event
 * connection point, and the builder of event arguments. GetIDsOfNames gives each member its
 * position in insertion order as its DISPID, and Invoke looks that position up again. The
 * connection point shares the browser's reference count and stores the advised sink in the
 * browser, and Fire invokes that sink. EventArguments owns every variant and reference it builds
 * until it is destroyed.
 */
#include "tests/fakes/FakeWebBrowser.h"

#include <exdispid.h>

#include <algorithm>

namespace qor::fakes {

ComPtr<FakeScriptObject> FakeScriptObject::New() { return ComPtr<FakeScriptObject>::Adopt(new FakeScriptObject()); }

// Example: two items a and b give "length" 2, "0" a and "1" b. The items are copied bit for bit
// and the array clears them when it is destroyed, so the caller must not clear its own copies.
ComPtr<FakeScriptObject> FakeScriptObject::Array(const std::vector<VARIANT>& items)
{
    ComPtr<FakeScriptObject> array = New();
    array->Set(L"length", Number(double(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        array->Set(std::to_wstring(i), items[i]);
    return array;
}

VARIANT FakeScriptObject::Number(double value)
{
    // Example: 3.0 becomes VT_I4 3, and 2.5 stays VT_R8 2.5.
    VARIANT number;
    VariantInit(&number);
    // Whole numbers come as 32-bit integers from script engines, others as doubles.
    if (value == double(LONG(value))) {
        V_VT(&number) = VT_I4;
        V_I4(&number) = LONG(value);
    } else {
        V_VT(&number) = VT_R8;
        V_R8(&number) = value;
    }
    return number;
}

VARIANT FakeScriptObject::Text(const wchar_t* text)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = SysAllocString(text);
    return value;
}

// Releases the strings and objects that the members took over through Set.
FakeScriptObject::~FakeScriptObject()
{
    for (auto& member : m_members)
        VariantClear(&member.second);
}

// Appends without checking the name; GetIDsOfNames finds the first match, so a later member with
// the same name is never reached by name.
void FakeScriptObject::Set(const std::wstring& name, VARIANT value) { m_members.emplace_back(name, value); }

HRESULT STDMETHODCALLTYPE FakeScriptObject::QueryInterface(REFIID iid, void** object)
{
    // Any other interface passes null to Answer.
    const bool answered = iid == IID_IUnknown || iid == IID_IDispatch;
    return Answer(answered ? static_cast<IDispatch*>(this) : nullptr, object);
}

HRESULT STDMETHODCALLTYPE FakeScriptObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    HRESULT result = S_OK;
    // Each name gets its member's position, or DISPID_UNKNOWN. One unknown name makes the whole
    // call return DISP_E_UNKNOWNNAME, while the known names still get their ids.
    for (UINT i = 0; i < count; ++i) {
        auto found = std::find_if(m_members.begin(), m_members.end(), [&](auto& m) { return m.first == names[i]; });
        ids[i] = found == m_members.end() ? DISPID_UNKNOWN : DISPID(found - m_members.begin());
        if (found == m_members.end())
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE FakeScriptObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
    VARIANT* result, EXCEPINFO*, UINT*)
{
    // The DISPID is a position from GetIDsOfNames, so anything outside the member list is refused.
    if (id < 0 || size_t(id) >= m_members.size())
        return DISP_E_MEMBERNOTFOUND;
    const auto& member = m_members[size_t(id)];
    if (member.first == L"eval") {
        // eval must be called as a method with exactly one string argument; any other call fails
        // before the script is recorded.
        if (!(flags & DISPATCH_METHOD) || !params || params->cArgs != 1 || V_VT(&params->rgvarg[0]) != VT_BSTR)
            return DISP_E_BADPARAMCOUNT;
        scripts.emplace_back(V_BSTR(&params->rgvarg[0]));
        // A script that threw: the member holds the error's code.
        if (V_VT(&member.second) == VT_ERROR)
            return V_ERROR(&member.second);
    } else if (!(flags & DISPATCH_PROPERTYGET)) {
        // Every member other than eval answers only property reads.
        return DISP_E_MEMBERNOTFOUND;
    }
    // The caller gets its own copy of the member's value; for eval that is the value stored under
    // the name. A null result pointer still succeeds.
    if (result) {
        VariantInit(result);
        VariantCopy(result, const_cast<VARIANT*>(&member.second));
    }
    return S_OK;
}

ComPtr<FakeDocument> FakeDocument::New(IDispatch* engine)
{
    return ComPtr<FakeDocument>::Adopt(new FakeDocument(engine));
}

HRESULT STDMETHODCALLTYPE FakeDocument::QueryInterface(REFIID iid, void** object)
{
    const bool answered = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument;
    return Answer(answered ? static_cast<IHTMLDocument*>(this) : nullptr, object);
}

// With a null engine, *engine ends up null and the call returns E_FAIL.
HRESULT STDMETHODCALLTYPE FakeDocument::get_Script(IDispatch** engine)
{
    *engine = ComPtr<IDispatch>(m_engine).Detach();
    return *engine ? S_OK : E_FAIL;
}

// The reference added here goes to the owning browser's count.
HRESULT STDMETHODCALLTYPE FakeConnectionPoint::QueryInterface(REFIID iid, void** object)
{
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

// The point lives inside the control and keeps it alive.
ULONG STDMETHODCALLTYPE FakeConnectionPoint::AddRef() { return m_owner.AddRef(); }
ULONG STDMETHODCALLTYPE FakeConnectionPoint::Release() { return m_owner.Release(); }

HRESULT STDMETHODCALLTYPE FakeConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    // Only one sink at a time: a second Advise before Unadvise fails with CONNECT_E_ADVISELIMIT.
    if (m_owner.sink)
        return CONNECT_E_ADVISELIMIT;
    ComPtr<IDispatch> events;
    // The sink must answer DWebBrowserEvents2. The browser stores that interface, not the IUnknown
    // passed in, and Fire calls it.
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(events.Out()))))
        return CONNECT_E_CANNOTCONNECT;
    m_owner.sink = events;
    ++m_owner.advised;
    *cookie = 7;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeConnectionPoint::Unadvise(DWORD cookie)
{
    // Only the fixed cookie that Advise hands out is accepted, and only while a sink is held;
    // unadvised counts successful calls only.
    if (cookie != 7 || !m_owner.sink)
        return CONNECT_E_NOCONNECTION;
    m_owner.sink.Reset();
    ++m_owner.unadvised;
    return S_OK;
}

ComPtr<FakeWebBrowser> FakeWebBrowser::New() { return ComPtr<FakeWebBrowser>::Adopt(new FakeWebBrowser()); }

HRESULT FakeWebBrowser::Fire(DISPID id, DISPPARAMS& params)
{
    // Without an advised sink nothing is invoked.
    if (!sink)
        return E_UNEXPECTED;
    // Calls through a local copy, so resetting sink inside the event, as Unadvise does, leaves the
    // pointer being invoked in place; no result or exception info is requested.
    ComPtr<IDispatch> target = sink;
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

// IUnknown maps to the IOleObject base, IOleWindow to IOleInPlaceObject, and the dispatch and
// browser interfaces to IWebBrowser2. Clearing connectable hides IConnectionPointContainer, so the
// container finds no events.
HRESULT STDMETHODCALLTYPE FakeWebBrowser::QueryInterface(REFIID iid, void** object)
{
    void* answer = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject)
        answer = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        answer = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp || iid == IID_IWebBrowser2)
        answer = static_cast<IWebBrowser2*>(this);
    else if (iid == IID_IConnectionPointContainer && connectable)
        answer = static_cast<IConnectionPointContainer*>(this);
    return Answer(answer, object);
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::SetClientSite(IOleClientSite* clientSite)
{
    site = ComPtr<IOleClientSite>(clientSite);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::Close(DWORD)
{
    closed = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT)
{
    // Every verb is kept in order, but only the last parent window; activateResult is returned
    // whatever the verb.
    verbs.push_back(verb);
    activatedIn = parent;
    return activateResult;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::InPlaceDeactivate()
{
    deactivated = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::SetObjectRects(LPCRECT position, LPCRECT)
{
    // Only the position rectangle is kept; the clip rectangle is ignored, and position must not be
    // null.
    objectRect = *position;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (iid != DIID_DWebBrowserEvents2) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = &m_point;
    // The point's reference is counted on the browser itself.
    m_point.AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
    VARIANT* headers)
{
    // A null url is recorded as an empty string.
    navigations.emplace_back(url ? url : L"");
    // The flag stays true only while every optional argument of every call is non-null and
    // VT_EMPTY; one call that breaks this clears it for good.
    for (VARIANT* optional : { flags, frame, postData, headers })
        optionalArgumentsEmpty = optionalArgumentsEmpty && optional && V_VT(optional) == VT_EMPTY;
    return navigateResult;
}

// The browser acts as its own application object.
HRESULT STDMETHODCALLTYPE FakeWebBrowser::get_Application(IDispatch** application)
{
    *application = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
}

// With no document set, the call gives a null pointer and still returns S_OK.
HRESULT STDMETHODCALLTYPE FakeWebBrowser::get_Document(IDispatch** result)
{
    *result = ComPtr<IDispatch>(document).Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::get_Busy(VARIANT_BOOL* result)
{
    *result = busy;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::put_Silent(VARIANT_BOOL value)
{
    // Any value other than VARIANT_FALSE counts as true.
    silent = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeWebBrowser::put_RegisterAsBrowser(VARIANT_BOOL value)
{
    registeredAsBrowser = value != VARIANT_FALSE;
    return S_OK;
}

EventArguments::~EventArguments()
{
    // By-reference values point at m_targets, flag or objectOut, which are freed separately, so
    // only direct values, such as the objects from Object, are cleared here.
    for (VARIANT& value : m_values)
        if (!(V_VT(&value) & VT_BYREF))
            VariantClear(&value);
    // Each target is cleared, releasing its string, and then deleted.
    for (VARIANT* target : m_targets) {
        VariantClear(target);
        delete target;
    }
    // objectOut holds an object only if the sink handed one back through it.
    if (objectOut)
        objectOut->Release();
}

EventArguments& EventArguments::Object(IDispatch* object)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    // The arguments add their own reference, which the destructor releases; a null object is
    // passed as a null dispatch.
    if (object)
        object->AddRef();
    m_values.push_back(value);
    return *this;
}

// Texts and numbers reach the sink as VT_BYREF|VT_VARIANT. Integer goes through Number, so any
// LONG ends up as VT_I4.
EventArguments& EventArguments::Text(const wchar_t* text) { return ByReference(FakeScriptObject::Text(text)); }

EventArguments& EventArguments::Integer(LONG number)
{
    return ByReference(FakeScriptObject::Number(double(number)));
}

EventArguments& EventArguments::ByReference(VARIANT held)
{
    // The copy on the heap keeps its address fixed while m_values grows; from here on it owns
    // held's string.
    VARIANT* target = new VARIANT(held);
    m_targets.push_back(target);
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&value) = target;
    m_values.push_back(value);
    return *this;
}

EventArguments& EventArguments::Empty()
{
    VARIANT value;
    // Left VT_EMPTY, for event parameters that the control leaves unset.
    VariantInit(&value);
    m_values.push_back(value);
    return *this;
}

EventArguments& EventArguments::Flag()
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BYREF | VT_BOOL;
    // Points at the flag member, so a sink that cancels writes through to flag, which the test
    // reads after Fire.
    V_BOOLREF(&value) = &flag;
    m_values.push_back(value);
    return *this;
}

EventArguments& EventArguments::ObjectOut()
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BYREF | VT_DISPATCH;
    // The sink writes a dispatch pointer into objectOut, and the destructor releases it.
    V_DISPATCHREF(&value) = &objectOut;
    m_values.push_back(value);
    return *this;
}

DISPPARAMS& EventArguments::Params()
{
    // Rebuilt on every call, since DISPPARAMS holds the arguments last first: Text(a).Flag() gives
    // rgvarg[0] the flag and rgvarg[1] the text. The result points into m_reversed, so arguments
    // added later need another call.
    m_reversed.assign(m_values.rbegin(), m_values.rend());
    m_params.rgvarg = m_reversed.data();
    m_params.cArgs = UINT(m_reversed.size());
    return m_params;
}

} // namespace qor::fakes
