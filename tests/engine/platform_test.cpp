/*
 * Checks the URL filters, the desktop and headless platforms and the process launcher. Desktop
 * tests pass in a spawn callback that keeps the argument list, so OpenUrl can be followed from
 * filter to launch without a browser opening. A refused URL ends before the callback and a failed
 * launch ends after it; neither enters opened_urls. The SpawnProcess test with touch starts a real
 * child, waits for it and looks at the files it left.
 */
#include "engine/platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "engine/log.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

TEST(IsMailtoUrl, AcceptsOnlyOnePlainAddress) {
  struct Case {
    const char* url;
    bool mail;
  };
  // After the scheme, matched in any letter case, there must be one local part, one @ and a dotted
  // domain. The last label rules out localhost (no dot), t (one letter) and 123 (digits). Queries,
  // second recipients and percent escapes are refused, so the link carries nothing but the
  // address.
  const Case cases[] = {
      {"mailto:help@tilebloom.test", true},
      {"MAILTO:First.Last+games@mail.example.com", true},
      {"mailto:a_b-c@x-y.example.org", true},
      {"mailto:help%0a@tilebloom.test", false},
      {"mailto:", false},
      {"mailto:help", false},
      {"mailto:@tilebloom.test", false},
      {"mailto:help@", false},
      {"mailto:help@localhost", false},
      {"mailto:help@tilebloom.t", false},
      {"mailto:help@tilebloom.123", false},
      {"mailto:a@b@tilebloom.test", false},
      {"mailto:help@tilebloom.test?subject=hi&body=x", false},
      {"mailto:help@tilebloom.test,other@x.test", false},
      {"mailto:help@tilebloom.test\nBcc:x@y.test", false},
      {"mailto:-help@tilebloom.test --help", false},
      {"mailto:.help@tilebloom.test", false},
      {"mailto:he..lp@tilebloom.test", false},
      {"mailto:help@-tilebloom.test", false},
      {"mailto:help@tilebloom..test", false},
      {"mailto:help%0a@tilebloom.test;rm", false},
      {"mailto:$(touch x)@tilebloom.test", false},
      {" mailto:help@tilebloom.test", false},
      {"https://tilebloom.test", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsMailtoUrl(c.url), c.mail) << c.url;
  }
}

TEST(IsBrowsableUrl, AcceptsOnlyAbsoluteWebAddressesWithAHost) {
  struct Case {
    const char* url;
    bool browsable;
  };
  const Case cases[] = {
      {"https://example.com/tilebloom/rate", true},
      {"http://127.0.0.1:18450/pages/privacy?lang=en#top", true},
      {"HTTPS://Example.com", true},
      {"https://user:pw@x.test:8443/", true},
      {"http://[::1]:8080/a", true},
      {"https://x.test/$(touch${IFS}pwned)", true},  // harmless: no shell ever sees it
      {"https://x.test/a;b|c&d`e'", true},
      {"", false},
      {"example.com", false},
      {"//example.com/path", false},
      {"ftp://example.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"http://", false},
      {"https:///path", false},
      {"https://@/", false},
      {"https://:443/", false},
      {"https://x.test:80a/", false},
      {"http://[::1/", false},
      {"https://x.test/a b", false},
      {"https://x.test/\nSet-Cookie:", false},
      {"https://x.test/\t", false},
      {"https://x.test/\x7f", false},
      {" https://x.test/", false},
      {"-https://x.test/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBrowsableUrl(c.url), c.browsable) << c.url;
  }
}

class RecordingDesktop : public ::testing::Test {
 protected:
  std::vector<std::vector<std::string>> spawned_;
  bool spawn_works_ = true;
  // Declared last, so the vector and flag that the callback reaches through this are built before
  // the platform and destroyed after it. The flag is read at the time of the call, which lets a
  // test make launches fail on an existing platform.
  std::unique_ptr<Platform> platform_ = MakeDesktopPlatform([this](const auto& argv) {
    spawned_.push_back(argv);
    return spawn_works_;
  });
};

TEST_F(RecordingDesktop, UrlReachesXdgOpenVerbatimAsOneArgument) {
  // A web address, and a contact way's plain mail address.
  for (const std::string url :
       {"https://x.test/$(touch${IFS}pwned)?a=1&b=`id`", "mailto:help@tilebloom.test"}) {
    SCOPED_TRACE(url);
    // The platform and its records last through both turns. Clearing keeps the size check at one;
    // opened_urls is not cleared, hence back() below.
    spawned_.clear();
    EXPECT_TRUE(platform_->OpenUrl(url));
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_EQ(spawned_[0], (std::vector<std::string>{"xdg-open", url}));
    EXPECT_EQ(platform_->opened_urls().back(), url);
  }
}

TEST_F(RecordingDesktop, RefusedUrlsNeverSpawnAndAreLogged) {
  LogCapture log;
  for (const char* url :
       {"file:///etc/passwd", "mailto:a@b.test?subject=x", "https://x.test/\nfake"}) {
    EXPECT_FALSE(platform_->OpenUrl(url)) << url;
  }
  EXPECT_TRUE(spawned_.empty());
  EXPECT_TRUE(platform_->opened_urls().empty());
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::kWarn);
  // The line break of the last address is shown escaped, not written into the log.
  EXPECT_NE(log.lines()[2].text.find("https://x.test/\\x0afake"), std::string::npos);
}

TEST_F(RecordingDesktop, FailedStartIsReportedAndNotRecorded) {
  spawn_works_ = false;
  LogCapture log;
  EXPECT_FALSE(platform_->OpenUrl("https://example.com/"));
  EXPECT_TRUE(platform_->opened_urls().empty());
  EXPECT_TRUE(log.Contains("xdg-open could not be started"));
}

// Without SDL video (as in every test) the desktop clipboard and screen flag stay in the process.
TEST_F(RecordingDesktop, ClipboardAndScreenFlagWorkWithoutVideo) {
  platform_->SetClipboard("Invitation code: AB12");
  EXPECT_EQ(platform_->GetClipboard(), "Invitation code: AB12");
  EXPECT_FALSE(platform_->keep_screen_on());
  platform_->SetKeepScreenOn(true);
  EXPECT_TRUE(platform_->keep_screen_on());
}

TEST(HeadlessPlatform, RecordsUrlsAndKeepsClipboardInProcess) {
  // The headless platform applies the same filter: of three calls the file URL is refused, and the
  // two web addresses are kept in call order.
  auto platform = MakePlatform(true);
  EXPECT_TRUE(platform->OpenUrl("https://example.com/a"));
  EXPECT_FALSE(platform->OpenUrl("file:///etc/passwd"));
  EXPECT_TRUE(platform->OpenUrl("http://127.0.0.1:18450/b"));
  EXPECT_EQ(platform->opened_urls(),
            (std::vector<std::string>{"https://example.com/a", "http://127.0.0.1:18450/b"}));
  EXPECT_EQ(platform->GetClipboard(), "");
  platform->SetClipboard("复制");
  EXPECT_EQ(platform->GetClipboard(), "复制");
  platform->SetKeepScreenOn(true);
  platform->SetKeepScreenOn(false);
  EXPECT_FALSE(platform->keep_screen_on());
}

TEST(SpawnProcess, PassesArgumentsWithoutAShell) {
  testing::TempDir dir;
  // A shell would split this name at its spaces and run the touch commands in it. Handed over as
  // one argument, it is simply the name of the one file that touch creates.
  const std::string literal = dir / "a $(touch pwned) `touch pwned2`; touch pwned3";
  std::string error;
  const pid_t pid = SpawnProcess({"touch", literal}, &error);
  ASSERT_GT(pid, 0) << error;
  int status = 0;
  // Waiting reaps the child and makes sure touch has finished before the directory is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::exists(literal));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 1u);
}

TEST(SpawnProcess, MissingProgramIsAnError) {
  std::string error;
  // The failure comes back from the call itself, as -1 with the program's name in the message, not
  // as a child that exits with an error code.
  EXPECT_EQ(SpawnProcess({"tilebloom-no-such-program"}, &error), -1);
  EXPECT_NE(error.find("tilebloom-no-such-program"), std::string::npos);
  EXPECT_EQ(SpawnProcess({}, &error), -1);
  LogCapture log;
  EXPECT_FALSE(SpawnDetached({"tilebloom-no-such-program"}));
  EXPECT_TRUE(log.Contains("cannot start"));
}

}  // namespace
}  // namespace tb
