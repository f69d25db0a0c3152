// The real game, killed with SIGKILL at each step of a purchase against the development server
// on loopback, then started again: the purchase is credited exactly once and nothing stays
// pending. The game stops itself at the step (store_halt_at), so the kill lands exactly there;
// "credited, answer not yet arrived" is held on the server side instead, whose observer runs
// after the grant is committed and before the answer is written.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "net/communication_center.h"
#include "sdk/store_stand_in.h"
#include "server/server_config.h"
#include "shop/store.h"
#include "tests/harness/temp_dir.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kPay[] = "/appGameGoods/pay";
constexpr char kProduct[] = "com.quillbox.tilebloom_4.99";
constexpr double kPatienceSeconds = 120;  // how long a run may take to reach a line, at most

// One run of the game, headless, with its console read line by line.
class GameProcess {
 public:
  GameProcess(const TempDir& home, int port, const std::string& check, const std::string& halt_at,
              const std::string& script) {
    // The store's own records stand in for its servers: they never share the device's disk.
    // Everything the child needs is made before the fork: the server runs threads in this
    // process, and a child that allocates before exec can hang on a lock one of them held.
    const std::map<std::string, std::string> overrides = {
        {"XDG_DATA_HOME", home / "data"},
        {"XDG_STATE_HOME", home / "state"},
        {"MESA_GLES_VERSION_OVERRIDE", "3.0"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"TILEBLOOM_SERVER_BASE_URL", "http://127.0.0.1:" + std::to_string(port)},
        {"TILEBLOOM_STORE_CHECK", check},
        {"TILEBLOOM_STORE_HALT_AT", halt_at},
        {"TILEBLOOM_STORE_RECORDS", home / "store/records.db"}};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!overrides.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string game = TB_GAME_BINARY;
    std::string path = std::string(TB_SOURCE_DIR) + "/tests/scripts/" + script;
    std::string headless = "--headless", script_flag = "--script";
    char* argv[] = {game.data(), headless.data(), script_flag.data(), path.data(), nullptr};

    int err[2];
    if (pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], STDERR_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      close(err[0]);
      close(err[1]);
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    close(err[1]);
    out_ = err[0];
  }
  ~GameProcess() {
    Kill();
    if (out_ >= 0) close(out_);
  }

  // Reads the console until a line contains `text`; false when the game ends or the patience
  // runs out first.
  bool WaitForLine(const std::string& text) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        seen_ += line + "\n";
        if (line.find(text) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{.fd = out_, .events = POLLIN, .revents = 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Once the game has said it halts: it is stopped (SIGSTOP) when this returns true.
  bool WaitUntilStopped() {
    int status = 0;
    return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::string seen_;
};

struct CrashCase {
  const char* name;
  const char* halt_at;  // the game's own halt point, or "" for the server's hold
};
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

// The development server on loopback, recording every pay answer; it can hold a credit before its
// answer is written.
class PurchaseRun : public ::testing::Test {
 protected:
  PurchaseRun()
      : running_(server::ServerConfig::Load(server::ServerConfig::DefaultPath()),
                 [this](server::GameServer& server) {
                   server.set_observer([this](const std::string& path, int code) {
                     std::unique_lock<std::mutex> lock(mutex_);
                     if (path != kPay) return;
                     codes_.push_back(code);
                     if (!hold_ || code != 1) return;
                     held_ = true;
                     changed_.notify_all();
                     changed_.wait(lock, [this] { return !hold_; });
                   });
                 }) {}
  ~PurchaseRun() override { Release(); }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds),
                             [this] { return held_; });
  }
  std::vector<int> Codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return codes_;
  }

  TempDir home_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = false;
  bool held_ = false;
  std::vector<int> codes_;
  server::testing::RunningServer running_;  // after what its observer uses
};

class PurchaseCrash : public PurchaseRun, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(PurchaseCrash, AfterAKillAndARestartThePurchaseIsCreditedOnceAndNothingIsPending) {
  const CrashCase& c = GetParam();
  const std::string halt = c.halt_at;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = halt.empty();
  }
  {
    GameProcess game(home_, running_.port(), kProduct, halt, "store_buy_then_wait.script");
    if (halt.empty()) {
      ASSERT_TRUE(WaitUntilHeld()) << "the server never credited the purchase";
    } else {
      ASSERT_TRUE(game.WaitForLine("purchase halted at " + halt)) << game.seen();
      ASSERT_TRUE(game.WaitUntilStopped());
    }
    game.Kill();
  }
  Release();

  {
    GameProcess again(home_, running_.port(), "start", "", "store_run_until_ended.script");
    ASSERT_TRUE(again.WaitForLine("Store: no purchase waits for the server")) << again.seen();
    again.Kill();
  }

  // One credit (code 1); a resend of what was credited already is answered 2; nothing refused.
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 1) << c.name;
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 0) << c.name;
  // Credited while the game was gone: the resend at the next start was answered "credited before".
  if (halt.empty()) {
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
  }
  auto settings = OpenSettingsFile(home_ / "data/tilebloom/settings.db");
  EXPECT_FALSE(settings->HasKey(Store::kKeptKey));
  EXPECT_FALSE(settings->HasKey(Store::kLegacyKey));
  EXPECT_FALSE(OpenSettingsFile(home_ / "store/records.db")->HasKey(StoreStandIn::kUnfinishedKey));
}

// A small disk of its own (tmpfs) over a folder, for this test's thread and the games it starts
// only: the mount lives in a private mount namespace, so it goes with the test process whatever
// happens. Needs the right to mount (root, as on the build machines); skipped otherwise.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
      return;
    }
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills every free byte, as another program would.
  void Fill() {
    const int fd = open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }
  void Free() { unlink((folder_ + "/filler").c_str()); }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The game of a player who has played on this device before starts on a full disk, so the
// settings cannot keep the purchase: the store is left holding it and the player is told. Killed
// before the server has it, or after its answer, and started again with room, the purchase is
// credited exactly once and nothing stays pending.
TEST_F(PurchaseRun, APurchaseTheFullDiskCannotKeepIsOfferedAgainAndCreditedOnce) {
  struct Case {
    const char* name;
    bool killed_before_the_answer;  // held by the server after the credit, before its answer
  };
  for (const Case& c :
       {Case{"killed_before_the_answer", true}, Case{"killed_after_the_answer", false}}) {
    SCOPED_TRACE(c.name);
    TempDir home;
    ASSERT_EQ(mkdir((home / "data").c_str(), 0700), 0);
    SmallDisk disk(home / "data");
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small disk here";
    // The device's account was made while there was room: its secret is kept.
    ASSERT_EQ(mkdir((home / "data/tilebloom").c_str(), 0700), 0);
    OpenSettingsFile(home / "data/tilebloom/settings.db")
        ->SetString(CommunicationCenter::kDeviceSecretKey, "0123456789abcdef0123456789abcdef");
    disk.Fill();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      codes_.clear();
      hold_ = c.killed_before_the_answer;
      held_ = false;
    }
    {
      GameProcess game(home, running_.port(), kProduct, "", "store_buy_then_wait.script");
      ASSERT_TRUE(game.WaitForLine("cannot be saved on this device; the store keeps it"))
          << game.seen();
      if (c.killed_before_the_answer) {
        ASSERT_TRUE(WaitUntilHeld()) << "the server never credited the purchase";
      } else {
        ASSERT_TRUE(game.WaitForLine("Store: the server confirmed the purchase")) << game.seen();
      }
      game.Kill();
    }
    Release();
    disk.Free();
    {
      GameProcess again(home, running_.port(), "start", "", "store_run_until_ended.script");
      // Finished with the store only once the server had answered.
      if (c.killed_before_the_answer) {
        ASSERT_TRUE(again.WaitForLine("offering the unfinished purchase")) << again.seen();
      }
      ASSERT_TRUE(again.WaitForLine("Store: no purchase waits for the server")) << again.seen();
      EXPECT_EQ(again.seen().find("offering the unfinished purchase") != std::string::npos,
                c.killed_before_the_answer);
      again.Kill();
    }
    // Credited once; offered again, it is answered "credited before".
    const std::vector<int> credited_once = {1}, offered_again = {1, 2};
    EXPECT_EQ(Codes(), c.killed_before_the_answer ? offered_again : credited_once);
    EXPECT_FALSE(OpenSettingsFile(home / "data/tilebloom/settings.db")->HasKey(Store::kKeptKey));
    EXPECT_FALSE(OpenSettingsFile(home / "store/records.db")->HasKey(StoreStandIn::kUnfinishedKey));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PurchaseCrash,
    ::testing::Values(CrashCase{.name = "after_the_stores_success", .halt_at = "store_success"},
                      CrashCase{.name = "after_the_payload_is_kept", .halt_at = "payload_kept"},
                      CrashCase{.name = "after_pay_is_sent", .halt_at = "pay_sent"},
                      CrashCase{.name = "credited_before_the_answer_arrived", .halt_at = ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb::testing
