/*
 * Tests ExternalDispatch, the object the control site hands to pages as their external object. Any
 * name that starts with two lower-case x maps to the one id kWibbleId, and reading that member
 * gives the text "Wibble". Every other name or id is refused. The object answers IUnknown with its
 * own pointer and counts references.
 */
#include "platform/win32/browser/ExternalDispatch.h"

#include "platform/win32/browser/ComPtr.h"
#include "platform/win32/browser/ComVariant.h"

#include <gtest/gtest.h>

namespace qor::platform::win32 {
namespace {

ComPtr<IDispatch> NewExternal() { return ComPtr<IDispatch>::Adopt(ExternalDispatch::New()); }

struct NameCase {
    const wchar_t* name;
    DISPID id;
    HRESULT result;
};

TEST(ExternalDispatchTest, NamesBeginningWithTwoLowerCaseXAreTheOneMember)
{
    const NameCase cases[] = {
        { L"xxyyzz", ExternalDispatch::kWibbleId, S_OK },
        { L"xx", ExternalDispatch::kWibbleId, S_OK },
        { L"xxanything", ExternalDispatch::kWibbleId, S_OK },
        { L"x", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME },
        { L"XXyyzz", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME },
        { L"yyxx", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME },
        { L"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME },
    };
    ComPtr<IDispatch> external = NewExternal();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "name " << static_cast<const void*>(c.name));
        LPOLESTR names[] = { const_cast<LPOLESTR>(c.name) };
        DISPID id = 0;
        EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.result);
        // A failed lookup still writes DISPID_UNKNOWN into the id.
        EXPECT_EQ(id, c.id);
    }
}

TEST(ExternalDispatchTest, ReadingTheMemberGivesWibbleAndAnyOtherIdIsNotFound)
{
    ComPtr<IDispatch> external = NewExternal();
    DISPPARAMS none {};
    ComVariant value;
    ASSERT_EQ(external->Invoke(ExternalDispatch::kWibbleId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                  value.Out(), nullptr, nullptr),
        S_OK);
    ASSERT_EQ(V_VT(value.get()), VT_BSTR);
    EXPECT_STREQ(V_BSTR(value.get()), L"Wibble");

    EXPECT_EQ(external->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Out(), nullptr,
                  nullptr),
        DISP_E_MEMBERNOTFOUND);
    // The BSTR from the earlier read does not survive: after the failed call the result is
    // VT_EMPTY.
    EXPECT_EQ(V_VT(value.get()), VT_EMPTY);
}

TEST(ExternalDispatchTest, AnswersItsOwnInterfacesWithOneIdentityAndCountsReferences)
{
    ComPtr<IDispatch> external = NewExternal();
    ComPtr<IUnknown> identity = external.As<IUnknown>();
    ASSERT_TRUE(identity);
    EXPECT_EQ(static_cast<void*>(identity.get()), static_cast<void*>(external.get()));
    // Set to a non-null value first, to prove a refused interface writes null.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(external->QueryInterface(IID_IStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // The test's own reference and the identity's.
    EXPECT_EQ(external->AddRef(), 3u);
    EXPECT_EQ(external->Release(), 2u);
}

} // namespace
} // namespace qor::platform::win32
