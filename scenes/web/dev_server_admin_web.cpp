#include <stdexcept>

#include "scenes/dev_server_admin.h"

// The admin calls block until the server answers, which a page cannot do; the monkey's soak runs
// with faults stay on the desktop. Constructing one fails the way an unreadable token file does.
namespace tb {

DevServerAdmin::DevServerAdmin(std::string base_url, const std::string& /*token_file*/)
    : base_url_(std::move(base_url)) {
  throw std::runtime_error("the development server's admin calls are not made from the browser");
}

std::optional<std::string> DevServerAdmin::Get(const std::string& path, std::string* error) const {
  return Call(path, nullptr, error);
}

std::optional<std::string> DevServerAdmin::Post(const std::string& path, const std::string& json,
                                                std::string* error) const {
  return Call(path, &json, error);
}

std::optional<std::string> DevServerAdmin::Call(const std::string& /*path*/,
                                                const std::string* /*json*/,
                                                std::string* error) const {
  if (error) *error = "the development server's admin calls are not made from the browser";
  return std::nullopt;
}

}  // namespace tb
