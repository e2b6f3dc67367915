/*
 * Tests EvaluateInDocument, which runs a script in a document's script engine and gives back
 * either an array of numbers or nothing. A fake document exposes a FakeScriptObject engine whose
 * eval member returns a preset VARIANT and records each script it is given. The tests check that
 * an array of numbers comes back as doubles and that an empty array counts as an answer. They also
 * check that other values, damaged arrays, or a missing engine or document give nothing.
 */
#include "platform/win32/browser/DocumentScript.h"

#include "tests/fakes/FakeWebBrowser.h"

#include <gtest/gtest.h>

namespace qor::platform::win32 {
namespace {

using fakes::FakeDocument;
using fakes::FakeScriptObject;

// A page whose engine answers every script with `value` (taken over).
struct Page {
    explicit Page(VARIANT value)
    {
        engine->Set(L"eval", value);
    }
    ComPtr<FakeScriptObject> engine = FakeScriptObject::New();
    // Declared after engine, so the engine already exists when the document is built around its
    // pointer.
    ComPtr<FakeDocument> document = FakeDocument::New(engine.get());
};

// Detach moves the reference held by a temporary copy into the VARIANT, so the caller's own
// pointer keeps its reference.
VARIANT Object(const ComPtr<FakeScriptObject>& object)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = ComPtr<FakeScriptObject>(object).Detach();
    return value;
}

TEST(DocumentScriptTest, TheScriptRunsInThePageAndItsArrayComesBackAsNumbers)
{
    Page page(Object(FakeScriptObject::Array(
        { FakeScriptObject::Number(768), FakeScriptObject::Number(1024.5), FakeScriptObject::Number(-3) })));
    PageScript::Numbers numbers = EvaluateInDocument(page.document.get(), L"(function(){return [768,1024.5,-3];})()");
    ASSERT_TRUE(numbers);
    // 1024.5 and -3 show that fractions and negative numbers pass through unchanged.
    EXPECT_EQ(*numbers, (std::vector<double> { 768, 1024.5, -3 }));
    // The script text reaches eval exactly once and unchanged.
    EXPECT_EQ(page.engine->scripts, std::vector<std::wstring> { L"(function(){return [768,1024.5,-3];})()" });
}

TEST(DocumentScriptTest, ValuesThatAreNoArrayOfNumbersGiveNothing)
{
    VARIANT null;
    VariantInit(&null);
    V_VT(&null) = VT_NULL;
    VARIANT thrown;
    VariantInit(&thrown);
    V_VT(&thrown) = VT_ERROR;
    V_ERROR(&thrown) = DISP_E_EXCEPTION;
    auto noLength = FakeScriptObject::New();
    auto tooLong = FakeScriptObject::New();
    // A length of 1e9 with no items behind it must give nothing.
    tooLong->Set(L"length", FakeScriptObject::Number(1e9));
    auto shortOfItems = FakeScriptObject::New();
    // The length is 2 but only item "0" exists, so the missing item "1" spoils the whole answer.
    shortOfItems->Set(L"length", FakeScriptObject::Number(2));
    shortOfItems->Set(L"0", FakeScriptObject::Number(1));

    struct Case {
        const char* what;
        VARIANT value;
    };
    Case cases[] = {
        { "null", null },
        { "a number", FakeScriptObject::Number(4) },
        { "a script that threw", thrown },
        { "an array holding a text", Object(FakeScriptObject::Array({ FakeScriptObject::Number(1),
                                         FakeScriptObject::Text(L"2") })) },
        { "an object without length", Object(noLength) },
        { "a length beyond any answer", Object(tooLong) },
        { "fewer items than its length", Object(shortOfItems) },
    };
    // Not const, because each Page takes over its case's VARIANT.
    for (Case& c : cases) {
        Page page(c.value);
        EXPECT_FALSE(EvaluateInDocument(page.document.get(), L"x")) << c.what;
    }
}

TEST(DocumentScriptTest, AnEmptyArrayIsAnAnswer)
{
    Page page(Object(FakeScriptObject::Array({})));
    PageScript::Numbers numbers = EvaluateInDocument(page.document.get(), L"[]");
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->empty());
}

TEST(DocumentScriptTest, ADocumentWithoutAScriptEngineGivesNothing)
{
    ComPtr<FakeDocument> document = FakeDocument::New(nullptr);
    // A document without an engine, a null document, and a script object that is not a document
    // all give nothing.
    EXPECT_FALSE(EvaluateInDocument(document.get(), L"[1]"));
    EXPECT_FALSE(EvaluateInDocument(nullptr, L"[1]"));
    auto notADocument = FakeScriptObject::New();
    EXPECT_FALSE(EvaluateInDocument(notADocument.get(), L"[1]"));
}

} // namespace
} // namespace qor::platform::win32
