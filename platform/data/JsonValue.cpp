// JsonValue: JSON literal texts of single values and the strict text-to-integer conversion.
#include "platform/com/ComponentObject.h"
#include "platform/data/JsonComponents.h"
#include "platform/data/IJsonValue.h"
#include "platform/data/JsonDocument.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ltv::platform {

namespace {

// Turns single values into JSON literal texts, and decimal text into a 32-bit integer. The text
// methods build their characters first and pass them to this function, which makes the new BSTR
// that the caller must free, or reports that memory ran out. No state is kept between calls, so
// their order does not matter.
HRESULT Deliver(std::string_view text, BSTR* outText) {
  *outText = json::ToBstr(text);
  return *outText ? S_OK : E_OUTOFMEMORY;
}

// Converts single values; holds no state.
class JsonValue final : public ComponentObject<JsonValue, IJsonValue> {
 public:
  HRESULT BooleanToText(VARIANT_BOOL value, BSTR* outText) override {
    if (!outText) return E_POINTER;
    return Deliver(value != VARIANT_FALSE ? "true" : "false", outText);
  }

  HRESULT ShortToText(SHORT value, BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    std::string text;
    json::AppendNumber(static_cast<std::int64_t>(value), text);
    return Deliver(text, outText);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT FloatToText(FLOAT value, BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    if (!std::isfinite(value)) return E_INVALIDARG;
    // std::to_chars would write negative zero as "-0", without the fraction.
    if (value == 0 && std::signbit(value)) return Deliver("-0.0", outText);
    char buffer[32];
    // Formats the float itself, not a widened double, so 0.1f gives "0.1" and not
    // "0.10000000149011612". The shortest form of a float fits easily in 32 characters, so the
    // error code is not tested.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Deliver(std::string_view(buffer, result.ptr - buffer), outText);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT DoubleToText(DOUBLE value, BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    if (!std::isfinite(value)) return E_INVALIDARG;
    std::string text;
    json::AppendNumber(value, text);
    return Deliver(text, outText);
  } catch (...) {
    return json::CaughtHresult();
  }

  HRESULT TextToLong(BSTR text, LONG* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = 0;
    const UINT length = text ? SysStringLen(text) : 0;
    UINT i = 0;
    bool negative = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
      negative = text[i] == u'-';
      ++i;
    }
    // Refuses a NULL or empty text as well as a lone sign.
    if (i == length) return E_INVALIDARG;
    // Accumulated as a negative number, which has room for the 32-bit minimum.
    std::int64_t value = 0;
    for (; i < length; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return E_INVALIDARG;
      value = value * 10 - (text[i] - u'0');
      // Testing after each digit keeps the 64-bit value from overflowing, however long the text
      // is.
      if (value < std::int64_t{std::numeric_limits<LONG>::min()}) return E_INVALIDARG;
    }
    if (!negative) {
      value = -value;
      // "2147483648" passes the test in the loop as -2147483648 but is one too large once negated;
      // "-2147483648" is accepted.
      if (value > std::numeric_limits<LONG>::max()) return E_INVALIDARG;
    }
    *outValue = static_cast<LONG>(value);
    return S_OK;
  }

  HRESULT StringToText(BSTR text, BSTR* outText) override try {
    if (!outText) return E_POINTER;
    *outText = nullptr;
    std::string quoted;
    // A NULL text is quoted as an empty string, giving just the two quotation marks.
    json::AppendQuoted(json::ToUtf8(text), quoted);
    return Deliver(quoted, outText);
  } catch (...) {
    return json::CaughtHresult();
  }
};

}  // namespace

IClassFactory* JsonValueFactory() { return ComponentFactory<JsonValue>::Get(); }

}  // namespace ltv::platform
