/*
 * Maps the name of a label's node to a counter and keeps the label's text up to date. CounterLabel
 * asks ValueFor when it is enabled and then again from an endless routine; ValueFor picks one
 * function of the CounterSource held by the running world and calls it on the spot. No number is
 * cached, so a source installed with SetSource reaches the labels at their next refresh.
 */
#include "kit/labels/counter_label.h"

#include <utility>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

struct SourceSlot {
  CounterSource source = CounterSource::Kit();
};

// Calling an empty std::function throws, so a missing one is turned into "no value" here.
std::optional<int64_t> Read(const std::function<int64_t()>& read) {
  if (!read) return std::nullopt;
  return read();
}

}  // namespace

CounterSource CounterSource::Kit() {
  return {
      .lives = [] { return int64_t{ResourcesKeeper::Current().counts().heartNum}; },
      .balance = [] { return int64_t{ResourcesKeeper::Current().counts().balance}; },
      .coin = [] { return int64_t{ResourcesKeeper::Current().counts().coin}; },
      .level = [] { return int64_t{ResourcesKeeper::Current().counts().gameNode}; },
      .red_packets = [] { return std::optional<int64_t>(); },
      .invite = [] { return false; },
  };
}

void CounterLabels::SetSource(CounterSource source) {
  World::Current().Global<SourceSlot>().source = std::move(source);
}

const CounterSource& CounterLabels::source() {
  return World::Current().Global<SourceSlot>().source;
}

// Keep this list in step with the branches of ValueFor: OnCreate warns about a name missing here
// even if ValueFor could answer it.
bool CounterLabels::IsCounterName(std::string_view name) {
  return name == "Lifes" || name == "Golds" || name == "PlayerGoldtext" || name == "GemsNum" ||
         name == "Level" || name == "RedPacketNum" || name == "RedPacketNum2";
}

// An unknown name and a missing function both end as none, while a count of zero is a value and
// gives "0".
std::optional<std::string> CounterLabels::ValueFor(std::string_view name) {
  const CounterSource& s = source();
  std::optional<int64_t> value;
  if (name == "Lifes") {
    value = Read(s.lives);
  } else if (name == "Golds" || name == "PlayerGoldtext") {
    value = Read(s.balance);
  } else if (name == "GemsNum") {
    value = Read(s.coin);
  } else if (name == "Level") {
    value = Read(s.level);
  } else if (name == "RedPacketNum" || name == "RedPacketNum2") {
    // Only "RedPacketNum" depends on invite, and an empty invite function counts as closed.
    const bool shown = name == "RedPacketNum2" || (s.invite && s.invite());
    if (shown && s.red_packets) value = s.red_packets();
  }
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

bool CounterLabel::Refresh() {
  const std::optional<std::string> value = CounterLabels::ValueFor(node().name());
  if (value) ui::SetLabelText(node(), *value);
  return value.has_value();
}

void CounterLabel::OnCreate() {
  // A label under another name would never show anything: a layout bug worth a line.
  if (!CounterLabels::IsCounterName(node().name()))
    LogWarn("counter label " + node().Path() + " has no counter by that name");
}

void CounterLabel::OnEnable() {
  Refresh();
  StartRoutine(Refreshing());
}

Routine CounterLabel::Refreshing() {
  while (true) {
    // The wait comes first because OnEnable has just refreshed the label.
    co_await WaitRealSeconds{CounterLabels::kRefreshSeconds};
    Refresh();
  }
}

}  // namespace tb
