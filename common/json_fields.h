#pragma once

// Reading and writing plain records through one small field table per record type.
//
// A record type R declares `static const tb::json::Table<R>& Fields();` listing its members
// with their JSON names. Reading walks the object's members once: each member goes to the field
// of the same name, else to the field whose name matches without regard to (ASCII) case; an
// exact match always wins over a case-insensitive one, whatever their order in the object.
// Unknown members are ignored, missing members and JSON null leave the field at its default,
// and a member of the wrong JSON type (or an integer out of its range) throws JsonFieldError
// naming the member's path ("data.userInfo.heartNum"). An integer member takes integers of its
// width, and numbers written with a fraction or an exponent ("3.0", "1e6") when they are
// integral and within 2^53, where a double still names one integer. A field with a lower bound
// (`F(name, member, json::kNotNegative)`) refuses a value below it the same way. A list keeps
// at most kMaxListItems items and drops the rest: a reply cannot make a screen build rows without
// end; CutLists finds the lists that were cut, for the log.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tb {

class JsonFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json {

using Value = rapidjson::Value;
using Allocator = rapidjson::MemoryPoolAllocator<>;

// Where a value sits in the document; rendered only when an error is reported.
struct Path {
  const Path* parent = nullptr;
  std::string_view name;  // member name, or empty for an array element
  long index = -1;        // array element index

  std::string Render() const {
    std::string head = parent ? parent->Render() : std::string();
    if (index >= 0) return head + "[" + std::to_string(index) + "]";
    if (head.empty()) return std::string(name);
    return head + "." + std::string(name);
  }
};

inline const char* TypeOf(const Value& v) {
  switch (v.GetType()) {
    case rapidjson::kNullType:
      return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
      return "a boolean";
    case rapidjson::kObjectType:
      return "an object";
    case rapidjson::kArrayType:
      return "an array";
    case rapidjson::kStringType:
      return "a text";
    case rapidjson::kNumberType:
      return "a number";
  }
  return "a value";
}

[[noreturn]] inline void Fail(const Path& path, const char* expected, const Value& got) {
  std::string where = path.Render();
  throw JsonFieldError("member \"" + (where.empty() ? std::string("(root)") : where) +
                       "\": expected " + expected + ", got " + TypeOf(got));
}

[[noreturn]] inline void FailRange(const Path& path, const char* expected) {
  throw JsonFieldError("member \"" + path.Render() + "\": number out of range for " + expected);
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

inline std::string_view NameOf(const Value& member_name) {
  return {member_name.GetString(), member_name.GetStringLength()};
}

template <class R>
struct Field;
template <class R>
using Table = std::vector<Field<R>>;

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::Fields())>> : std::true_type {};

template <class T>
struct Codec;  // Read(value, path, out) and Write(value, allocator) per value type

template <class R>
void ReadRecordInto(const Value& object, const Path& path, R& out);
template <class R>
Value WriteRecord(const R& record, Allocator& alloc);

// --- value codecs ---------------------------------------------------------------------------

// The integer a JSON number written with a fraction or an exponent names. Such a number is a
// double, and past 2^53 a double stands for a span of integers rather than one; NaN, infinities,
// fractions and magnitudes beyond `limit` are refused before any conversion, whose result would
// be undefined for them.
inline int64_t IntegralDouble(const Value& v, const Path& path, double limit,
                              const char* expected) {
  const double d = v.GetDouble();
  if (d != d || std::trunc(d) != d) Fail(path, "an integer", v);
  if (d < -limit || d > limit) FailRange(path, expected);
  return static_cast<int64_t>(d);
}

inline constexpr double kExactDoubleLimit = 9007199254740992.0;  // 2^53

template <>
struct Codec<int32_t> {
  static void Read(const Value& v, const Path& path, int32_t& out) {
    if (v.IsInt()) {
      out = v.GetInt();
      return;
    }
    // Integers RapidJSON does not hold as int are outside 32 bits.
    if (v.IsInt64() || v.IsUint64()) FailRange(path, "a 32-bit integer");
    if (v.IsNumber()) {
      const int64_t n = IntegralDouble(v, path, kExactDoubleLimit, "a 32-bit integer");
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        FailRange(path, "a 32-bit integer");
      out = static_cast<int32_t>(n);
      return;
    }
    Fail(path, "an integer", v);
  }
  static Value Write(int32_t v, Allocator&) { return Value(v); }
};

template <>
struct Codec<int64_t> {
  static void Read(const Value& v, const Path& path, int64_t& out) {
    if (v.IsInt64()) {
      out = v.GetInt64();
      return;
    }
    if (v.IsUint64()) FailRange(path, "a 64-bit integer");
    if (v.IsDouble()) {
      out = IntegralDouble(v, path, kExactDoubleLimit, "a 64-bit integer");
      return;
    }
    Fail(path, "an integer", v);
  }
  static Value Write(int64_t v, Allocator&) { return Value(v); }
};

template <>
struct Codec<bool> {
  static void Read(const Value& v, const Path& path, bool& out) {
    if (!v.IsBool()) Fail(path, "a boolean", v);
    out = v.GetBool();
  }
  static Value Write(bool v, Allocator&) { return Value(v); }
};

template <>
struct Codec<std::string> {
  static void Read(const Value& v, const Path& path, std::string& out) {
    if (!v.IsString()) Fail(path, "a text", v);
    out.assign(v.GetString(), v.GetStringLength());
  }
  static Value Write(const std::string& v, Allocator& alloc) {
    return Value(v.data(), static_cast<rapidjson::SizeType>(v.size()), alloc);
  }
};

// Present (possibly empty) versus absent: a JSON null or a missing member stays nullopt.
template <class T>
struct Codec<std::optional<T>> {
  static void Read(const Value& v, const Path& path, std::optional<T>& out) {
    if (v.IsNull()) {
      out.reset();
      return;
    }
    T value{};
    Codec<T>::Read(v, path, value);
    out = std::move(value);
  }
  static Value Write(const std::optional<T>& v, Allocator& alloc) {
    return v ? Codec<T>::Write(*v, alloc) : Value(rapidjson::kNullType);
  }
};

inline constexpr size_t kMaxListItems = 300;

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Value& v, const Path& path, std::vector<T>& out) {
    if (!v.IsArray()) Fail(path, "an array", v);
    std::vector<T> items;
    items.reserve(std::min<size_t>(v.Size(), kMaxListItems));
    long index = 0;
    for (const Value& element : v.GetArray()) {
      if (items.size() == kMaxListItems) break;
      const Path at{&path, {}, index++};
      T item{};
      Codec<T>::Read(element, at, item);
      items.push_back(std::move(item));
    }
    out = std::move(items);
  }
  static Value Write(const std::vector<T>& v, Allocator& alloc) {
    Value array(rapidjson::kArrayType);
    array.Reserve(static_cast<rapidjson::SizeType>(v.size()), alloc);
    for (const T& item : v) array.PushBack(Codec<T>::Write(item, alloc), alloc);
    return array;
  }
};

// Any record type with a field table.
template <class T>
requires IsRecord<T>::value struct Codec<T> {
  static void Read(const Value& v, const Path& path, T& out) {
    T record{};
    ReadRecordInto(v, path, record);
    out = std::move(record);
  }
  static Value Write(const T& v, Allocator& alloc) { return WriteRecord(v, alloc); }
};

// --- field tables ---------------------------------------------------------------------------

template <class R>
struct Field {
  std::string_view name;
  std::function<void(R&, const Value&, const Path&)> read;
  std::function<Value(const R&, Allocator&)> write;
};

// One table entry: `F("gooodsNum", &PropInformation::gooodsNum)`.
template <class R, class T>
Field<R> F(std::string_view name, T R::*member) {
  return Field<R>{
      name,
      [member](R& record, const Value& v, const Path& path) {
        if (v.IsNull()) {
          record.*member = T{};
          return;
        }
        Codec<T>::Read(v, path, record.*member);
      },
      [member](const R& record, Allocator& alloc) {
        return Codec<T>::Write(record.*member, alloc);
      },
  };
}

// The least value an integer field takes; anything below is refused like a wrong type.
struct AtLeast {
  int64_t least;
};
inline constexpr AtLeast kNotNegative{0};

// `F("heartNum", &userInfo::heartNum, json::kNotNegative)`: counts, days and prices.
template <class R, class T>
requires std::is_integral_v<T> Field<R> F(std::string_view name, T R::*member, AtLeast bound) {
  Field<R> field = F(name, member);
  field.read = [member, bound, read = std::move(field.read)](R& record, const Value& v,
                                                             const Path& path) {
    read(record, v, path);
    if (static_cast<int64_t>(record.*member) < bound.least) {
      throw JsonFieldError("member \"" + path.Render() + "\": " + std::to_string(record.*member) +
                           " is below its least value " + std::to_string(bound.least));
    }
  };
  return field;
}

template <class R>
void ReadRecordInto(const Value& object, const Path& path, R& out) {
  if (!object.IsObject()) Fail(path, "an object", object);
  const Table<R>& table = R::Fields();
  // Bit i: field i was filled by an exact-name member, so a case-insensitive one may not replace
  // it.
  uint64_t exact = 0;
  for (const auto& member : object.GetObject()) {
    const std::string_view name = NameOf(member.name);
    size_t hit = table.size();
    bool is_exact = false;
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].name == name) {
        hit = i;
        is_exact = true;
        break;
      }
    if (!is_exact) {
      for (size_t i = 0; i < table.size(); ++i)
        if (EqualsIgnoreCase(table[i].name, name)) {
          hit = i;
          break;
        }
      if (hit == table.size() || (hit < 64 && (exact >> hit & 1))) continue;
    }
    const Path at{&path, name};
    table[hit].read(out, member.value, at);
    if (is_exact && hit < 64) exact |= uint64_t{1} << hit;
  }
}

template <class R>
Value WriteRecord(const R& record, Allocator& alloc) {
  Value object(rapidjson::kObjectType);
  for (const Field<R>& field : R::Fields()) {
    Value value = field.write(record, alloc);
    if (value.IsNull()) continue;  // absent optional parts are left out
    object.AddMember(
        Value(field.name.data(), static_cast<rapidjson::SizeType>(field.name.size()), alloc), value,
        alloc);
  }
  return object;
}

// --- entry points ---------------------------------------------------------------------------

// The member of `object` named `name` (exact first, then without regard to case); nullptr when
// there is none or `object` is not an object.
inline const Value* FindMember(const Value& object, std::string_view name) {
  if (!object.IsObject()) return nullptr;
  const Value* loose = nullptr;
  for (const auto& member : object.GetObject()) {
    const std::string_view key = NameOf(member.name);
    if (key == name) return &member.value;
    if (!loose && EqualsIgnoreCase(key, name)) loose = &member.value;
  }
  return loose;
}

// Reads member `name` of `object` as a T. Missing or null: nullopt. Wrong type: JsonFieldError
// naming `parent`.`name`.
template <class T>
std::optional<T> ReadMember(const Value& object, std::string_view name,
                            const Path* parent = nullptr) {
  const Value* v = FindMember(object, name);
  if (!v || v->IsNull()) return std::nullopt;
  const Path at{parent, name};
  T out{};
  Codec<T>::Read(*v, at, out);
  return out;
}

// The paths of the arrays in `v` longer than kMaxListItems ("data.dailyTaskList"), which
// reading cuts; looks as deep as records nest, and into the items that are kept only.
inline void CutLists(const Value& v, const Path& path, std::vector<std::string>& out,
                     int depth = 6) {
  if (depth == 0) return;
  if (v.IsArray()) {
    if (v.Size() > kMaxListItems) out.push_back(path.Render());
    long index = 0;
    for (const Value& element : v.GetArray()) {
      if (static_cast<size_t>(index) == kMaxListItems) break;
      CutLists(element, Path{&path, {}, index++}, out, depth - 1);
    }
  } else if (v.IsObject()) {
    for (const auto& member : v.GetObject())
      CutLists(member.value, Path{&path, NameOf(member.name)}, out, depth - 1);
  }
}

// A whole record from a JSON object; `where` names it in errors.
template <class R>
R ReadRecord(const Value& object, std::string_view where = {}) {
  R out{};
  const Path root{nullptr, where};
  ReadRecordInto(object, root, out);
  return out;
}

template <class T>
Value ToValue(const T& value, Allocator& alloc) {
  return Codec<T>::Write(value, alloc);
}

// Compact JSON text of any record, list or value.
template <class T>
std::string ToJson(const T& value) {
  rapidjson::Document doc;
  Value v = ToValue(value, doc.GetAllocator());
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  v.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace json
}  // namespace tb
