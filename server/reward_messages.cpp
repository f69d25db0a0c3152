// Daily rewards: tasks, the seven-day sign-in and the lucky wheel.
#include <algorithm>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

// Builds both language forms of an amount with its reward, such as "1 coin" or "3 coins". The five
// kinds named here are the ones GrantReward() credits; a new kind needs a case in both, or the
// message says "nothing".
std::string RewardName(const Ctx& ctx, int kind, int64_t amount) {
  std::string n = std::to_string(amount);
  switch (kind) {
    case kRewardCoin:
      return Say(ctx, n + "金币", n + (amount == 1 ? " coin" : " coins"));
    case kRewardGoldBar:
      return Say(ctx, n + "根金条", n + (amount == 1 ? " gold bar" : " gold bars"));
    case kRewardBomb:
      return Say(ctx, n + "个炸弹", n + (amount == 1 ? " bomb" : " bombs"));
    case kRewardExplodeArea:
      return Say(ctx, n + "个区域爆破", n + " explode area");
    case kRewardExtraMoves:
      return Say(ctx, n + "次额外步数", n + " extra moves");
    default:
      return Say(ctx, "无", "nothing");
  }
}

// --- daily tasks -----------------------------------------------------------------------------

const char* CounterOf(TaskKind kind) {
  switch (kind) {
    case TaskKind::kPlayLevels:
      return kDailyLevels;
    case TaskKind::kSpinWheel:
      return kDailyWheelSpins;
    case TaskKind::kShopVideos:
      return kDailyShopVideos;
  }
  return kDailyLevels;
}

// Claims live in the same per-day table as the counters, under keys such as "taskReceived:3", so a
// new day opens the tasks again without any clean-up.
std::string ReceivedKey(int task_id) { return "taskReceived:" + std::to_string(task_id); }

struct TaskState {
  int64_t progress = 0;
  bool finished = false;
  bool received = false;
};

// Works the state out from today's counters; nothing is stored as finished. The cap keeps the
// shown figure within the target: with target 3 and 5 levels played, progress is 3 and the task is
// finished.
TaskState StateOf(const Ctx& ctx, const DailyTaskRule& task) {
  TaskState s;
  s.progress = std::min<int64_t>(
      task.target, DailyCount(ctx.conn, ctx.player->uid, ctx.today, CounterOf(task.kind)));
  s.finished = s.progress >= task.target;
  s.received = DailyCount(ctx.conn, ctx.player->uid, ctx.today, ReceivedKey(task.task_id)) > 0;
  return s;
}

Reply TaskView(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("dailyTaskList").BeginArray();
  for (const DailyTaskRule& task : ctx.config.tasks) {
    TaskState s = StateOf(ctx, task);
    data.Record(tb::DailyTask{.taskId = task.task_id,
                              .taskTitle = Say(ctx, task.title) + " (" +
                                           std::to_string(s.progress) + "/" +
                                           std::to_string(task.target) + ")",
                              .jumpType = task.jump_type,
                              .rewardIcon = Link(ctx, task.reward_icon),
                              .rewardNum = task.reward_num,
                              .finished = s.finished ? 1 : 0,
                              .received = s.received ? 1 : 0});
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

// Pays a finished task once a day. The request only names the task; whether it is finished is read
// from the counters again. An absent taskId matches no task and is refused like an unknown one.
Reply TaskReward(Ctx& ctx) {
  std::optional<int64_t> id = BodyInt(ctx.body, "taskId");
  auto task = std::find_if(ctx.config.tasks.begin(), ctx.config.tasks.end(),
                           [&](const DailyTaskRule& t) { return id && t.task_id == *id; });
  if (task == ctx.config.tasks.end())
    return Reply::Refuse(Say(ctx, "没有这个任务。", "Unknown task."));
  TaskState s = StateOf(ctx, *task);
  if (!s.finished)
    return Reply::Refuse(Say(ctx, "这个任务还没有完成。", "This task is not finished yet."));
  if (s.received)
    return Reply::Refuse(
        Say(ctx, "这份奖励已经领取过了。", "This reward has already been received."));
  // StateOf() takes this mark for "received", so it has to be written along with the reward;
  // without it the task would pay again.
  AddDaily(ctx.conn, ctx.player->uid, ctx.today, ReceivedKey(task->task_id), 1);
  GrantReward(ctx.conn, *ctx.player, task->reward_type, task->reward_num,
              Say(ctx, "任务：", "Task: ") + Say(ctx, task->title), kCashTask, ctx.now);
  const std::string reward = RewardName(ctx, task->reward_type, task->reward_num);
  return Reply::Ok("{}", Say(ctx, "你获得了" + reward + "！", "You received " + reward + "!"));
}

// --- seven-day sign-in ---------------------------------------------------------------------

struct SignState {
  bool may_sign = false;
  int64_t day = 1;          // the day a sign-in claims now, or the day signed today
  int64_t signed_days = 0;  // days of the current cycle already signed
};

// Finds the player's place in the sign-in cycle without changing anything. In a seven-day cycle,
// streak 3 signed yesterday gives day 4; after a missed day it gives day 1 if the settings reset
// the streak, else still 4. Streak 7 signed yesterday starts over at day 1.
SignState SignStateOf(const Ctx& ctx) {
  const Player& p = *ctx.player;
  const int64_t cycle = static_cast<int64_t>(ctx.config.sign_days.size());
  SignState s;
  if (p.sign_last_day == ctx.today) {
    s.day = s.signed_days = p.sign_streak;
    return s;
  }
  int64_t streak = p.sign_streak;
  bool missed = p.sign_last_day != ctx.today - 1;
  // Testing with >= also covers a streak left from a longer list of days. The day therefore never
  // passes the end of the list, which Sign() relies on when it indexes by day.
  if ((missed && ctx.config.sign_reset_on_missed_day) || streak >= cycle) streak = 0;
  s.may_sign = true;
  s.signed_days = streak;
  s.day = streak + 1;
  return s;
}

Reply SignView(Ctx& ctx) {
  SignState s = SignStateOf(ctx);
  JsonOut data;
  data.Begin().Key("signList").BeginArray();
  for (size_t i = 0; i < ctx.config.sign_days.size(); ++i) {
    const SignDayRule& rule = ctx.config.sign_days[i];
    // List positions count from 0, sign-in days from 1. With two signed days, days 1 and 2 get
    // status 1 and the rest 0.
    int64_t day = static_cast<int64_t>(i) + 1;
    data.Record(tb::DailySignIn{.signDay = static_cast<int>(day),
                                .signReward = rule.reward,
                                .signStatus = day <= s.signed_days ? 1 : 0,
                                .signRewardType = rule.reward_type});
  }
  data.EndArray().Flag("sign", s.may_sign).Field("signDay", s.day).End();
  return Reply::Ok(data.Text());
}

Reply Sign(Ctx& ctx) {
  SignState s = SignStateOf(ctx);
  if (!s.may_sign)
    return Reply::Refuse(Say(ctx, "今天已经签到过了。", "You have already signed in today."));
  // The client must name the day it claims, so a view that is out of date is refused instead of
  // signing another day than the one it showed.
  std::optional<int64_t> day = BodyInt(ctx.body, "signDay");
  if (!day || *day != s.day)
    return Reply::Refuse(Say(ctx, "今天签到的是第" + std::to_string(s.day) + "天。",
                             "Today's sign-in is day " + std::to_string(s.day) + "."));
  const SignDayRule& rule = ctx.config.sign_days[static_cast<size_t>(s.day - 1)];
  Player& p = *ctx.player;
  // These two change together: the last day blocks a second claim today, and the streak decides
  // which day comes next.
  p.sign_streak = s.day;
  p.sign_last_day = ctx.today;
  GrantReward(
      ctx.conn, p, rule.reward_type, rule.reward,
      Say(ctx, "签到第" + std::to_string(s.day) + "天", "Sign-in day " + std::to_string(s.day)),
      kCashSignIn, ctx.now);
  // Written after the reward is credited, so userInfo carries the new figures.
  JsonOut data;
  data.Begin().Key("userInfo");
  WriteUserInfo(data, ctx, p);
  data.End();
  const std::string reward = RewardName(ctx, rule.reward_type, rule.reward);
  return Reply::Ok(data.Text(),
                   Say(ctx, "签到成功：" + reward + "！", "Signed in: " + reward + "!"));
}

// --- lucky wheel ---------------------------------------------------------------------------

// A sector and the prize drawn share their members; each is written as its own record.
template <class Record>
void WriteSector(JsonOut& out, const Ctx& ctx, const WheelSector& s) {
  // Fills the record by position, so a Record type must declare id, number, type, name and image
  // in this order.
  out.Record(Record{s.id, s.reward_num, s.reward_type, Say(ctx, s.name), Link(ctx, s.image)});
}

Reply WheelView(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("luckRoundInfo").Begin().Key("truntable").BeginArray();
  for (const WheelSector& s : ctx.config.wheel) WriteSector<tb::truntable>(data, ctx, s);
  // luckyCount is the number of spins used today, not the number left.
  data.EndArray()
      .Field("luckyCount", DailyCount(ctx.conn, ctx.player->uid, ctx.today, kDailyWheelSpins))
      .Field("luckyRoundDiskCount", ctx.config.wheel_spins_per_day)
      .End()
      .End();
  return Reply::Ok(data.Text());
}

Reply WheelSpin(Ctx& ctx) {
  Player& p = *ctx.player;
  int64_t spins = DailyCount(ctx.conn, p.uid, ctx.today, kDailyWheelSpins);
  if (spins >= ctx.config.wheel_spins_per_day)
    return Reply::Refuse(Say(ctx, "今天的转盘次数已用完。", "No spins left today."));
  uint64_t total = 0;
  for (const WheelSector& s : ctx.config.wheel) total += static_cast<uint64_t>(s.weight);
  // Also catches an empty wheel, for which the call to back() below would be undefined.
  if (total == 0) return Reply::Refuse(Say(ctx, "转盘暂未开放。", "The wheel is closed."));
  uint64_t draw = RandomBelow(total);
  const WheelSector* won = &ctx.config.wheel.back();
  // Walks the sectors and takes each weight off the draw. With weights 5, 0 and 3 the total is 8:
  // a draw of 6 passes the first and becomes 1, passes the second, and stops at the third since 1
  // is below 3. A sector of weight 0 is never drawn. As the draw is below the total, the loop
  // always stops at a sector.
  for (const WheelSector& s : ctx.config.wheel) {
    if (draw < static_cast<uint64_t>(s.weight)) {
      won = &s;
      break;
    }
    draw -= static_cast<uint64_t>(s.weight);
  }
  AddDaily(ctx.conn, p.uid, ctx.today, kDailyWheelSpins, 1);
  GrantReward(ctx.conn, p, won->reward_type, won->reward_num, Say(ctx, "幸运转盘", "Lucky wheel"),
              kCashWheel, ctx.now);
  JsonOut data;
  data.Begin().Key("item");
  WriteSector<tb::RotaryReward>(data, ctx, *won);
  // `spins` was read before this spin was counted, hence the plus one.
  data.Field("luckyCount", spins + 1).Field("luckyRoundDiskCount", ctx.config.wheel_spins_per_day);
  data.End();
  // An amount of zero or less counts as no prize too, as GrantReward() credits nothing for it.
  const bool nothing = won->reward_type == kRewardNothing || won->reward_num <= 0;
  const std::string reward = nothing ? "" : RewardName(ctx, won->reward_type, won->reward_num);
  std::string msg = nothing ? Say(ctx, "下次好运！", "Better luck next time!")
                            : Say(ctx, "你赢得了" + reward + "！", "You won " + reward + "!");
  return Reply::Ok(data.Text(), msg);
}

}  // namespace

// The three views only read counters and settings; the three other handlers count or pay and are
// registered as kWriteUnique. A new handler that calls AddDaily() or GrantReward() belongs with
// the latter.
void AddRewardMessages(MessageTable& t) {
  t["/dailyTask/taskView"] = {TaskView, Access::kRead};
  t["/dailyTask/taskReward"] = {TaskReward, Access::kWriteUnique};
  t["/gameReward/signView"] = {SignView, Access::kRead};
  t["/gameReward/sign"] = {Sign, Access::kWriteUnique};
  t["/roulette/item"] = {WheelView, Access::kRead};
  t["/roulette/getLuckyReward"] = {WheelSpin, Access::kWriteUnique};
}

}  // namespace tb::server
