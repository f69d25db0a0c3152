#include "net/reply_log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string_view>
#include <vector>

#include "common/json_fields.h"

namespace tb {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How often "token" appears in the text, in any letter case.
size_t TokenWords(std::string_view text) {
  size_t count = 0;
  // Anchored on the rare "k": one cheap test per character, the word checked only around it.
  for (size_t i = 2; i + 2 < text.size(); ++i)
    if ((text[i] | 0x20) == 'k' && Lower(text[i - 2]) == 't' && Lower(text[i - 1]) == 'o' &&
        Lower(text[i + 1]) == 'e' && Lower(text[i + 2]) == 'n')
      ++count;
  return count;
}

bool IsTokenName(const rapidjson::Value& name) {
  return json::EqualsIgnoreCase(json::NameOf(name), "token");
}

// Every "token" member at any depth: the text values, and whether all of them are texts.
bool CollectTokens(const rapidjson::Value& v, std::vector<std::string_view>& out, size_t& names) {
  bool all_texts = true;
  if (v.IsObject()) {
    for (const auto& member : v.GetObject()) {
      if (IsTokenName(member.name)) {
        ++names;
        if (member.value.IsString())
          out.emplace_back(member.value.GetString(), member.value.GetStringLength());
        else
          all_texts = false;
      } else {
        all_texts = CollectTokens(member.value, out, names) && all_texts;
      }
    }
  } else if (v.IsArray()) {
    for (const auto& element : v.GetArray())
      all_texts = CollectTokens(element, out, names) && all_texts;
  }
  return all_texts;
}

// Replaces each token value where it stands in the text, which is much cheaper than writing the
// reply again. False when that cannot be trusted: a token that is not a text, a value that
// does not appear as parsed (written with escapes), or a "token" left over afterwards.
bool ReplaceInPlace(const rapidjson::Value& parsed, std::string& text) {
  std::vector<std::string_view> tokens;
  size_t names = 0;
  if (!CollectTokens(parsed, tokens, names)) return false;
  for (std::string_view token : tokens) {
    if (token.empty()) continue;
    const std::string quoted = "\"" + std::string(token) + "\"";
    size_t at = text.find(quoted);
    if (at == std::string::npos) return false;
    for (; at != std::string::npos; at = text.find(quoted, at + 5))
      text.replace(at, quoted.size(), "\"***\"");
  }
  return TokenWords(text) <= names;
}

void WriteRedacted(const rapidjson::Value& v, rapidjson::Writer<rapidjson::StringBuffer>& out) {
  if (v.IsObject()) {
    out.StartObject();
    for (const auto& member : v.GetObject()) {
      out.Key(member.name.GetString(), member.name.GetStringLength());
      if (IsTokenName(member.name))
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
  // A name written with escapes ("tok\u0065n") is found only through the parsed reply.
  if (TokenWords(body) == 0 && body.find('\\') == std::string::npos) return body;
  if (parsed.HasParseError()) return "(not shown: unreadable text that may hold the session token)";
  std::string text = body;
  if (ReplaceInPlace(parsed, text)) return text;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  WriteRedacted(parsed, writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tb
