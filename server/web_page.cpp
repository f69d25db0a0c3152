#include "server/web_page.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "server/pages.h"

namespace tb::server {
namespace {

struct PageFile {
  const char* name;
  const char* type;
};

// Every file the page is made of; nothing else in the folder is reachable.
constexpr PageFile kPageFiles[] = {
    {"tilebloom.html", "text/html; charset=utf-8"},
    {"tilebloom.js", "text/javascript; charset=utf-8"},
    // This type lets the browser compile the code while it downloads.
    {"tilebloom.wasm", "application/wasm"},
    {"tilebloom.data", "application/octet-stream"},
};

void ServeFile(const std::string& folder, const PageFile& file, httplib::Response& res) {
  std::ifstream in(folder + "/" + file.name, std::ios::binary);
  if (!in) {
    res.status = 404;
    res.set_content(MessagePage("The browser build is not there yet: run scripts/web-build."),
                    "text/html; charset=utf-8");
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A rebuilt page is taken at the next reload.
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(std::move(bytes), file.type);
}

}  // namespace

void AddWebPageRoutes(httplib::Server& http, const std::string& folder) {
  http.Get("/play",
           [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/play/"); });
  http.Get("/play/", [folder](const httplib::Request&, httplib::Response& res) {
    ServeFile(folder, kPageFiles[0], res);
  });
  for (const PageFile& file : kPageFiles) {
    std::string pattern = "/play/";
    for (const char* c = file.name; *c; ++c)
      pattern += *c == '.' ? std::string("\\.") : std::string(1, *c);
    http.Get(pattern, [folder, file](const httplib::Request&, httplib::Response& res) {
      ServeFile(folder, file, res);
    });
  }
}

}  // namespace tb::server
