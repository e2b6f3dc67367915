/*
 * Runs a script in a page through its own engine's eval and reads the result, through late-bound
 * IDispatch calls, as a script array of numbers; any lookup, call or conversion that fails makes
 * the whole answer nothing.
 */
#include "platform/win32/browser/DocumentScript.h"

#include "platform/win32/browser/ComBstr.h"
#include "platform/win32/browser/ComPtr.h"
#include "platform/win32/browser/ComVariant.h"

#include <mshtml.h>

#include <string>

namespace qor::platform::win32 {

namespace {

// The display's scripts answer a dozen numbers; a longer array is no answer of theirs.
constexpr int32_t kMostNumbers = 4096;

// Resolves `name` to a dispatch id first and then invokes it; `value` is cleared before the call
// fills it.
bool Member(IDispatch* object, const std::wstring& name, WORD flags, DISPPARAMS& arguments, ComVariant& value)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = { const_cast<LPOLESTR>(name.c_str()) };
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return false;
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &arguments, value.Out(), nullptr,
        nullptr));
}

bool Property(IDispatch* object, const std::wstring& name, ComVariant& value)
{
    DISPPARAMS none {};
    return Member(object, name, DISPATCH_PROPERTYGET, none, value);
}

// Only numeric variant types count: a string such as "3" or a boolean is refused here rather than
// converted by VariantChangeType.
bool IsNumber(VARTYPE type)
{
    switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

std::optional<double> Number(const VARIANT& value)
{
    if (!IsNumber(V_VT(&value)))
        return std::nullopt;
    VARIANT real;
    VariantInit(&real);
    if (FAILED(VariantChangeType(&real, const_cast<VARIANT*>(&value), 0, VT_R8)))
        return std::nullopt;
    return V_R8(&real);
}

} // namespace

PageScript::Numbers NumbersFromScriptValue(const VARIANT& value)
{
    if (V_VT(&value) != VT_DISPATCH || !V_DISPATCH(&value))
        return std::nullopt;
    IDispatch* array = V_DISPATCH(&value);
    ComVariant lengthValue;
    if (!Property(array, L"length", lengthValue))
        return std::nullopt;
    std::optional<double> length = Number(lengthValue.value());
    // The length must be a number from 0 to kMostNumbers: 5000 gives nothing, while 0 gives an
    // empty array, which differs from nothing.
    if (!length || *length < 0 || *length > kMostNumbers)
        return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(size_t(*length));
    // Items are read by their index names, a length of 3 reading "0", "1" and "2"; one missing or
    // non-numeric item discards the whole array.
    for (int32_t i = 0; i < int32_t(*length); ++i) {
        ComVariant item;
        if (!Property(array, std::to_wstring(i), item))
            return std::nullopt;
        std::optional<double> number = Number(item.value());
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

PageScript::Numbers EvaluateInDocument(IDispatch* document, std::wstring_view script)
{
    ComPtr<IHTMLDocument> page = ComPtr<IDispatch>(document).As<IHTMLDocument>();
    if (!page)
        return std::nullopt;
    // The page's script engine: its global "eval" gives the value back, which running a script
    // by the window's execScript would not.
    ComPtr<IDispatch> engine;
    if (FAILED(page->get_Script(engine.Out())) || !engine)
        return std::nullopt;
    ComBstr text(script);
    if (!text.get())
        return std::nullopt;
    // The argument borrows the BSTR without clearing it, so `text` frees it once when the function
    // ends.
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = text.get();
    DISPPARAMS arguments {};
    arguments.rgvarg = &argument;
    arguments.cArgs = 1;
    ComVariant value;
    // A script that throws makes eval's Invoke fail, which gives nothing.
    if (!Member(engine.get(), L"eval", DISPATCH_METHOD, arguments, value))
        return std::nullopt;
    return NumbersFromScriptValue(value.value());
}

} // namespace qor::platform::win32
