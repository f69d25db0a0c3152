#include "net/reply_log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>

#include "engine/json_fields.h"

namespace tb {
namespace {

bool MentionsToken(const std::string& body) {
  static constexpr std::string_view kWord = "token";
  const auto it =
      std::search(body.begin(), body.end(), kWord.begin(), kWord.end(),
                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != body.end();
}

void WriteRedacted(const rapidjson::Value& v, rapidjson::Writer<rapidjson::StringBuffer>& out) {
  if (v.IsObject()) {
    out.StartObject();
    for (const auto& member : v.GetObject()) {
      out.Key(member.name.GetString(), member.name.GetStringLength());
      if (json::EqualsIgnoreCase(json::NameOf(member.name), "token"))
        out.String("***");
      else
        WriteRedacted(member.value, out);
    }
    out.EndObject();
  } else if (v.IsArray()) {
    out.StartArray();
    for (const auto& element : v.GetArray()) WriteRedacted(element, out);
    out.EndArray();
  } else {
    v.Accept(out);
  }
}

}  // namespace

std::string ReplyForLog(const rapidjson::Document& parsed, const std::string& body) {
  if (!MentionsToken(body)) return body;
  if (parsed.HasParseError()) return "(not shown: unreadable text that may hold the session token)";
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  WriteRedacted(parsed, writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tb
