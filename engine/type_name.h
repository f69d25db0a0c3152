#pragma once

#include <string>
#include <string_view>

namespace tb {

// The unqualified name of T as written in the source ("NetworkCommunication"), taken from the
// compiler's signature of this function so no type has to register its own name.
template <class T>
std::string TypeName() {
  std::string_view sig = __PRETTY_FUNCTION__;
  const auto open = sig.find("T = ") + 4;
  auto close = sig.find_first_of(";]", open);
  std::string_view full = sig.substr(open, close - open);
  if (const auto angle = full.find('<'); angle != std::string_view::npos)
    full = full.substr(0, angle);
  if (const auto colon = full.rfind("::"); colon != std::string_view::npos)
    full = full.substr(colon + 2);
  return std::string(full);
}

}  // namespace tb
