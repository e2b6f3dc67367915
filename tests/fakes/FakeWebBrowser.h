/*
 * Declares COM test objects for the browser container: a script object and a document for the page
 * side, a WebBrowser control with its event connection point, a builder of event arguments, and a
 * recorder of the container's browser reports. A test creates the control with
 * FakeWebBrowser::New, sets its outcome fields, hands it to the container and then checks the
 * recorded fields. Events are built with EventArguments and sent through Fire to whatever sink the
 * container advised. The three ComObject classes have private constructors, so they are made only
 * through their static factories.
 */
#pragma once

// Stand-ins for the WebBrowser control and its page's script objects, for the container's tests
// under Wine, which has no engine to show a page.

#include "platform/BrowserControl.h"
#include "platform/win32/browser/ComObject.h"
#include "platform/win32/browser/ComPtr.h"

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::fakes {

using platform::win32::ComObject;
using platform::win32::ComPtr;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A script value with named members, as a page's engine hands them out: an array ("length",
// "0", "1", ...), or the engine itself, whose method "eval" records the script and answers the
// member "eval".
class FakeScriptObject final : public ComObject<IDispatch> {
public:
    // Constructor and destructor are private, so lifetime follows the reference count of the
    // returned pointer.
    static ComPtr<FakeScriptObject> New();
    // Gives "length" and one member per index, taking the items over.
    static ComPtr<FakeScriptObject> Array(const std::vector<VARIANT>& items);
    // Whole values become VT_I4, others VT_R8.
    static VARIANT Number(double value);
    static VARIANT Text(const wchar_t* text); // the variant owns a new string

    // The object takes `value` over.
    void Set(const std::wstring& name, VARIANT value);
    std::vector<std::wstring> scripts; // what "eval" was called with

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // There is no type information, so callers must resolve members through GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Maps each name to its member's position in m_members, the DISPID that Invoke expects.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    // Returns member values on property reads; eval is the only method, and it may return a stored
    // error code.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
        EXCEPINFO*, UINT*) override;

private:
    FakeScriptObject() = default;
    ~FakeScriptObject() override;
    // Kept in insertion order, each index being a DISPID; every VARIANT is owned here and cleared
    // in the destructor.
    std::vector<std::pair<std::wstring, VARIANT>> m_members;
};

// A document whose Script is the given engine.
class FakeDocument final : public ComObject<IHTMLDocument> {
public:
    // engine may be null, and get_Script then fails.
    static ComPtr<FakeDocument> New(IDispatch* engine);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // The dispatch methods all return E_NOTIMPL, so the container can reach the engine only
    // through get_Script.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Script(IDispatch** engine) override;

private:
    explicit FakeDocument(IDispatch* engine) : m_engine(engine) { }
    // What get_Script hands out.
    ComPtr<IDispatch> m_engine;
};

class FakeWebBrowser;

// The control's DWebBrowserEvents2 connection point.
class FakeConnectionPoint final : public IConnectionPoint {
public:
    // Bound to the browser it lives in for its whole life; it keeps no count of its own.
    explicit FakeConnectionPoint(FakeWebBrowser& owner) : m_owner(owner) { }
    virtual ~FakeConnectionPoint() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // Accepts one sink at a time and stores it in the browser's sink field.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // The enclosing FakeWebBrowser, of which this point is a member.
    FakeWebBrowser& m_owner;
};

// The WebBrowser control as far as its container sees it: it records what the container asks of
// it and fires the events a test gives it through the sink the container advised.
class FakeWebBrowser final
    : public ComObject<IOleObject, IOleInPlaceObject, IWebBrowser2, IConnectionPointContainer> {
public:
    static ComPtr<FakeWebBrowser> New();

    // The references held by others than the test's own one.
    ULONG ForeignReferences() const { return References() - 1; }

    // What a test sets up
    bool connectable = true;
    // Returned by DoVerb, so a test can make in-place activation fail.
    HRESULT activateResult = S_OK;
    // Returned by Navigate after the URL is recorded.
    HRESULT navigateResult = S_OK;
    // Reported by get_Busy.
    VARIANT_BOOL busy = VARIANT_FALSE;
    // What get_Document hands out; null unless a test sets it.
    ComPtr<IDispatch> document;

    // What the container did
    ComPtr<IOleClientSite> site;
    // Every verb passed to DoVerb, in order.
    std::vector<LONG> verbs;
    // Parent window of the last DoVerb.
    HWND activatedIn = nullptr;
    // Last position given to SetObjectRects.
    RECT objectRect {};
    // Last values put into Silent and RegisterAsBrowser.
    bool silent = false;
    bool registeredAsBrowser = false;
    // Set by Close and InPlaceDeactivate respectively and never cleared.
    bool closed = false;
    bool deactivated = false;
    // Each URL passed to Navigate, with null recorded as empty.
    std::vector<std::wstring> navigations;
    // Cleared for good by the first Navigate with an optional argument that is null or not
    // VT_EMPTY.
    bool optionalArgumentsEmpty = true;
    // The DWebBrowserEvents2 interface of the advised sink; Fire calls it and Unadvise resets it.
    ComPtr<IDispatch> sink;
    // Counts of successful Advise and Unadvise calls.
    int advised = 0;
    int unadvised = 0;

    // Fires event `id` at the advised sink with `params` as the control builds them.
    HRESULT Fire(DISPID id, DISPPARAMS& params);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

    // What the container calls
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* clientSite) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override;
    // Offers only DWebBrowserEvents2, and anything else gives CONNECT_E_NOCONNECTION.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
        VARIANT* headers) override;
    // Returns the browser itself.
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** application) override;
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** result) override;
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL value) override;

    // The rest is never called by the container.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
    // Each method from here on returns E_NOTIMPL, so a container that starts using one sees a
    // failure rather than a default.
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, WINBOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoHome() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Left(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Left(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Top(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Top(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Width(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Height(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Navigate2 is not implemented, so only Navigate calls are recorded.
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Silent and RegisterAsBrowser can be set but not read back through the interface; tests read
    // the fields instead.
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Connection points can be found by interface ID but not enumerated.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }

private:
    friend class FakeConnectionPoint;
    // The point refers back to this object, so the browser is never copied or moved; creation goes
    // through New.
    FakeWebBrowser() : m_point(*this) { }
    // Embedded rather than allocated, with its references counted on the browser.
    FakeConnectionPoint m_point;
};

#pragma GCC diagnostic pop

// The arguments of one control event, built as the control builds them: in the event's own order
// here, held in reverse in the call; texts and numbers by reference to a variant, flags by reference.
class EventArguments {
public:
    EventArguments() = default;
    ~EventArguments();
    // Not copyable, because by-reference variants point at flag, objectOut and heap targets that
    // this object owns.
    EventArguments(const EventArguments&) = delete;
    EventArguments& operator=(const EventArguments&) = delete;

    // Passes an object by value, with a reference of its own.
    EventArguments& Object(IDispatch* object);
    // Passes a string by reference to a variant the arguments own.
    EventArguments& Text(const wchar_t* text);
    // Passes the number by reference to a VT_I4 variant.
    EventArguments& Integer(LONG value);
    EventArguments& Empty();
    EventArguments& Flag(); // a cancel flag, false
    EventArguments& ObjectOut(); // where a new window's object is handed back

    // Written through by the sink when Flag was used, and read after Fire.
    VARIANT_BOOL flag = VARIANT_FALSE;
    IDispatch* objectOut = nullptr; // a reference the arguments own

    // The arguments in reverse order, as DISPPARAMS holds them, valid until the next call or
    // destruction.
    DISPPARAMS& Params();

private:
    EventArguments& ByReference(VARIANT held); // takes `held` over

    std::vector<VARIANT> m_values; // in the event's order
    std::vector<VARIANT*> m_targets; // what the by-reference ones point to
    // Reversed copy of m_values that m_params points into, rebuilt by Params.
    std::vector<VARIANT> m_reversed;
    // Has no named arguments; only rgvarg and cArgs are filled.
    DISPPARAMS m_params {};
};

// The browser's reports, one line each ("before <url>", "complete <url>", "document <url>",
// "error <url> <status>"); an error may go on to a navigation of the test's own.
class RecordingBrowserEvents final : public platform::BrowserEvents {
public:
    // One line per report, in call order.
    std::vector<std::string> lines;
    // Called after the error line is added, so a test can start another navigation from inside the
    // report.
    std::function<void()> onError;

    void OnBeforeNavigate2(const std::string& url) override { lines.push_back("before " + url); }
    void OnNavigateComplete2(const std::string& url) override { lines.push_back("complete " + url); }
    void OnDocumentComplete(const std::string& url) override { lines.push_back("document " + url); }
    // Example: url "a" with status 404 records "error a 404".
    void OnNavigateError(const std::string& url, int status) override
    {
        lines.push_back("error " + url + " " + std::to_string(status));
        if (onError)
            onError();
    }
    // Recorded as the bare line "gone", with no URL.
    void OnRendererGone() override { lines.push_back("gone"); }
};

} // namespace qor::fakes
