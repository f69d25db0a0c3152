/*
 * Sends one blocking HTTP request per call and returns the reply body, or nothing with a reason in
 * `error`. Get and Post both end in Call, which tells them apart by whether a JSON pointer is
 * given. Each call makes and frees its own curl handle, so calls share just the address and the
 * token read at construction.
 */
#include "scenes/dev_server_admin.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace tb {

namespace {

// libcurl may deliver a reply in several pieces, not null-terminated, so each is appended by
// length. Returning any other count would abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

DevServerAdmin::DevServerAdmin(std::string base_url, const std::string& token_file)
    : base_url_(std::move(base_url)) {
  std::ifstream in(token_file);
  // Only the first line counts, without its newline; an empty one throws too.
  if (!in || !std::getline(in, token_) || token_.empty())
    throw std::runtime_error("cannot read the admin token from " + token_file);
}

std::optional<std::string> DevServerAdmin::Get(const std::string& path, std::string* error) const {
  return Call(path, nullptr, error);
}

std::optional<std::string> DevServerAdmin::Post(const std::string& path, const std::string& json,
                                                std::string* error) const {
  return Call(path, &json, error);
}

// `error` must not be null: each failure writes through it, and success leaves it untouched.
std::optional<std::string> DevServerAdmin::Call(const std::string& path, const std::string* json,
                                                std::string* error) const {
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  if (!curl) return *error = "libcurl could not start a transfer", std::nullopt;
  curl_slist* raw_headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token_).c_str());
  raw_headers = curl_slist_append(raw_headers, "Content-Type: application/json");
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(raw_headers,
                                                                            curl_slist_free_all);
  const std::string url = base_url_ + path;
  std::string body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  // A non-null `json`, even an empty string, turns the request into a POST. libcurl keeps the
  // pointer without copying, so the string must outlive the transfer.
  if (json) {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, json->c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(json->size()));
  }
  const CURLcode result = curl_easy_perform(curl.get());
  if (result != CURLE_OK) return *error = path + ": " + curl_easy_strerror(result), std::nullopt;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // An HTTP error still counts as CURLE_OK, hence this separate check. Even a 204 fails: a 404 for
  // "/x" with body "gone" gives "/x: HTTP 404 gone".
  if (status != 200)
    return *error = path + ": HTTP " + std::to_string(status) + " " + body, std::nullopt;
  return body;
}

}  // namespace tb
