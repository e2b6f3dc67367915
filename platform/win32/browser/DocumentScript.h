#pragma once

#include "platform/PageScript.h"

#include <oaidl.h>

#include <string_view>

namespace qor::platform::win32 {

// Evaluates `script` in the page of `document` (the control's Document) through the page's own
// script engine and reads its value as an array of numbers; nothing when there is no document,
// the script threw, or its value is not an array of numbers.
PageScript::Numbers EvaluateInDocument(IDispatch* document, std::wstring_view script);

// The numbers of a script's value: a script array (an object with "length" and members "0", "1",
// ...) whose every item is a number.
PageScript::Numbers NumbersFromScriptValue(const VARIANT& value);

} // namespace qor::platform::win32
