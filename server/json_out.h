#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_fields.h"

namespace tb::server {

// A compact JSON writer for reply bodies: members are written in the order the code names them.
class JsonOut {
 public:
  JsonOut() : writer_(buffer_) {}

  JsonOut& Begin() {
    writer_.StartObject();
    return *this;
  }
  JsonOut& End() {
    writer_.EndObject();
    return *this;
  }
  JsonOut& BeginArray() {
    writer_.StartArray();
    return *this;
  }
  JsonOut& EndArray() {
    writer_.EndArray();
    return *this;
  }
  JsonOut& Key(std::string_view name) {
    writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    return *this;
  }
  JsonOut& Int(int64_t value) {
    writer_.Int64(value);
    return *this;
  }
  JsonOut& Str(std::string_view value) {
    writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
  }
  JsonOut& Bool(bool value) {
    writer_.Bool(value);
    return *this;
  }
  JsonOut& Field(std::string_view name, int64_t value) { return Key(name).Int(value); }
  JsonOut& Field(std::string_view name, int value) { return Key(name).Int(value); }
  JsonOut& Field(std::string_view name, std::string_view value) { return Key(name).Str(value); }
  JsonOut& Field(std::string_view name, const char* value) { return Key(name).Str(value); }
  JsonOut& Field(std::string_view name, const std::string& value) { return Key(name).Str(value); }
  JsonOut& Flag(std::string_view name, bool value) { return Key(name).Bool(value); }
  // Inserts an already written JSON value.
  JsonOut& Raw(std::string_view json) {
    writer_.RawValue(json.data(), json.size(), rapidjson::kObjectType);
    return *this;
  }

  // A record of the client's data model, written through its field table so that every member
  // name is defined once for client and server.
  template <class T>
  JsonOut& Record(const T& record) {
    const std::string json = tb::json::ToJson(record);
    writer_.RawValue(json.data(), json.size(), rapidjson::kObjectType);
    return *this;
  }

  std::string Text() const { return std::string(buffer_.GetString(), buffer_.GetSize()); }

 private:
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace tb::server
