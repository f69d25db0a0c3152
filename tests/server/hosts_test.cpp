// Which Host names game messages are answered for, and where links in replies point.
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Runs a server with one public address and two extra host names, then checks both sides of the
// Host rule: which names get an answer, and that the name used does not leak into links. StatusFor
// writes the request by hand over a raw connection, so a test controls the Host header exactly,
// even an empty one.
class HostsTest : public ServerTest {
 protected:
  void Adjust(ServerConfig& config) override {
    config.public_url = "https://game.example.com/";
    config.host_names = {"10.0.2.2", "lan.example:9999"};
  }
  // The HTTP status of a game message sent with `host` as its Host header.
  std::string StatusFor(const std::string& host) {
    RawClient client(port_);
    const std::string body = "param=" + Encrypt(R"({"languageCode":0})");
    // Content-Length has to match the encrypted body, and "Connection: close" makes the server end
    // the connection, which is what ReadToClose waits for.
    client.Send("POST /userCenter/contactUs HTTP/1.1\r\nHost: " + host +
                "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    const std::string answer = client.ReadToClose();
    return answer.substr(0, answer.find("\r\n"));
  }
};

TEST_F(HostsTest, GameMessagesAreAnsweredOnlyForTheServersOwnNames) {
  const std::string port = ":" + std::to_string(port_);
  struct Case {
    std::string host;
    bool answered;
  };
  const Case cases[] = {
      {"game.example.com", true},
      {"GAME.example.com", true},
      {"127.0.0.1" + port, true},
      {"localhost" + port, true},
      {"[::1]" + port, true},
      {"10.0.2.2" + port, true},
      {"lan.example:9999", true},
      {"evil.example", false},
      {"evil.example" + port, false},
      {"game.example.com.evil.example", false},
      {"127.0.0.1", false},
      {"10.0.2.2", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::string status = StatusFor(c.host);
    EXPECT_EQ(status, c.answered ? "HTTP/1.1 200 OK" : "HTTP/1.1 421 Misdirected Request")
        << "Host: " << c.host;
  }
}

TEST_F(HostsTest, LinksNameThePublicAddressWhateverHostTheRequestNamed) {
  Session s = Start();
  client_->set_default_headers({{"Host", "localhost:" + std::to_string(port_)}});
  Answer invite = Send(s, "/userCenter/inviteView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  ASSERT_EQ(invite.code, 1) << invite.body;
  const std::string link = invite.data()["inviteInfo"]["inviteImage"].GetString();
  // rfind from position 0 can match only at the start, so 0 means "begins with". The single slash
  // before img also shows that the slash ending public_url is not doubled.
  EXPECT_EQ(link.rfind("https://game.example.com/img/invite_", 0), 0u) << link;
  Answer goods = Post("/appGameGoods/getGoods", "{\"uid\":" + Uid(s) + "}", s.token);
  EXPECT_EQ(std::string(goods.data()["goods"][1]["goodsImage"].GetString())
                .rfind("https://game.example.com/img/", 0),
            0u);
}

}  // namespace
}  // namespace tb::server::testing
