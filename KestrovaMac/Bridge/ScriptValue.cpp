/*
 * Carries text, bytes and object lifetimes across the border between Qt types and the
 * JavaScriptCore C API. Strings and byte arrays are copied on the way in and on the way out, so
 * neither side depends on the other's memory afterwards. ScriptValue pairs each protect with one
 * unprotect. The JSON repair is a plain scan over UTF-16 text and needs no context.
 */
#include "ScriptValue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Script {

String::String(const QString& text)
    : ref_(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()), size_t(text.size()))) {}

String::~String() { JSStringRelease(ref_); }

QString toQString(JSStringRef string) {
  if (!string) return {};
  return QString(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(string)), qsizetype(JSStringGetLength(string)));
}

// A null value answers none and leaves *exception unwritten, so a caller that tells the two cases
// apart has to clear it beforehand.
std::optional<QString> stringOf(JSContextRef ctx, JSValueRef value, JSValueRef* exception) {
  if (!value) return std::nullopt;
  JSValueRef thrown = nullptr;
  JSStringRef string = JSValueToStringCopy(ctx, value, &thrown);
  if (thrown || !string) {
    if (string) JSStringRelease(string);
    if (exception) *exception = thrown;
    return std::nullopt;
  }
  QString out = toQString(string);
  JSStringRelease(string);
  return out;
}

JSObjectRef bytes(JSContextRef ctx, const QByteArray& data, JSValueRef* exception) {
  // At least one byte, so that empty data has a buffer too.
  void* buffer = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
  if (!buffer) return nullptr;
  if (!data.isEmpty()) std::memcpy(buffer, data.constData(), size_t(data.size()));
  // The array takes the buffer over without another copy; the callback frees it once the array's
  // storage is let go.
  JSObjectRef array = JSObjectMakeTypedArrayWithBytesNoCopy(
      ctx, kJSTypedArrayTypeUint8Array, buffer, size_t(data.size()),
      [](void* bytes, void*) { std::free(bytes); }, nullptr, exception);
  if (!array) std::free(buffer);
  return array;
}

std::optional<QByteArray> bytesOf(JSContextRef ctx, JSValueRef value) {
  if (!value || !JSValueIsObject(ctx, value)) return std::nullopt;
  // An ArrayBuffer has a type of its own and passes this test; the null pointer below turns it
  // away.
  if (JSValueGetTypedArrayType(ctx, value, nullptr) == kJSTypedArrayTypeNone) return std::nullopt;
  auto object = JSObjectRef(value);
  // The buffer's start, not the view's: the view's own offset is added below. An ArrayBuffer
  // itself is not a view and has no pointer here.
  auto* base = static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(ctx, object, nullptr));
  if (!base) return std::nullopt;
  const size_t offset = JSObjectGetTypedArrayByteOffset(ctx, object, nullptr);
  const size_t length = JSObjectGetTypedArrayByteLength(ctx, object, nullptr);
  return QByteArray(base + offset, qsizetype(length));
}

namespace {
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The value of the escape "\uXXXX" starting at i, or -1 when there is none there.
int escapeAt(const QString& text, qsizetype i) {
  // The length test comes first, so an index at or past the end is allowed, as when a low half is
  // sought behind the last escape.
  if (i + 6 > text.size() || text[i] != u'\\' || text[i + 1] != u'u') return -1;
  int value = 0;
  for (qsizetype k = i + 2; k < i + 6; ++k) {
    const int d = hexDigit(text[k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}
} // namespace

QString wellFormed(const QString& text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    // A backslash that ends the text is copied here too, so text[i + 1] exists for the code below.
    if (text[i] != u'\\' || i + 1 == n) {
      out += text[i++];
      continue;
    }
    const int value = escapeAt(text, i);
    if (value < 0) {
      // Any other escape, an escaped backslash among them, is kept whole.
      out += text[i];
      out += text[i + 1];
      i += 2;
      continue;
    }
    if (value < 0xD800 || value > 0xDFFF) {
      out += QStringView(text).mid(i, 6);
      i += 6;
      continue;
    }
    if (value <= 0xDBFF) {
      const int low = escapeAt(text, i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += QStringView(text).mid(i, 12);
        i += 12;
        continue;
      }
    }
    out += QStringLiteral("\\ufffd");
    i += 6;
  }
  return out;
}

} // namespace Script

ScriptValue::ScriptValue(JSContextRef ctx, JSValueRef value) : ctx_(ctx), value_(value) {
  if (value_) JSValueProtect(ctx_, value_);
}

ScriptValue::ScriptValue(const ScriptValue& other) : ctx_(other.ctx_), value_(other.value_) {
  if (value_) JSValueProtect(ctx_, value_);
}

// The protection moves along with the value; the emptied source has nothing left to unprotect.
ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : ctx_(std::exchange(other.ctx_, nullptr)), value_(std::exchange(other.value_, nullptr)) {}

// The parameter is already a copy or a moved value, so swapping is enough: the old value leaves
// with other and is unprotected there, and self-assignment is harmless.
ScriptValue& ScriptValue::operator=(ScriptValue other) noexcept {
  std::swap(ctx_, other.ctx_);
  std::swap(value_, other.value_);
  return *this;
}

ScriptValue::~ScriptValue() {
  if (value_) JSValueUnprotect(ctx_, value_);
}
