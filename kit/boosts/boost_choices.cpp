/*
 * Keeps the boosts picked before a level and the counts of boosts used in play, each as a list of
 * ints addressed by boost kind. Reads and writes go through accessors that pick the handed-over
 * list when there is one, else the own list. A kind without a slot reads as false or 0, and writes
 * to it are ignored.
 */
#include "kit/boosts/boost_choices.h"

#include "engine/world.h"

namespace tb {

BoostChoices& BoostChoices::Current() { return World::Current().Global<BoostChoices>(); }

// Nothing is copied: values written earlier stay in the own lists and show again after nullptr.
// Each list is switched separately.
void BoostChoices::Use(std::array<int, kChoices>* choices, std::vector<int>* spends) {
  external_choices_ = choices;
  external_spends_ = spends;
}

std::optional<int> BoostChoices::ChoiceIndex(BoostType kind) {
  switch (kind) {
    case BoostType::kMulticolorCandy:
      return 0;
    case BoostType::kStripes:
      return 1;
    case BoostType::kMarmalade:
      return 2;
    default:
      return std::nullopt;
  }
}

std::optional<int> BoostChoices::SpendIndex(BoostType kind) {
  switch (kind) {
    case BoostType::kExtraMoves:
      return 0;
    case BoostType::kExtraTime:
      return 1;
    case BoostType::kBomb:
      return 2;
    case BoostType::kExplodeArea:
      return 3;
    case BoostType::kFreeMove:
      return 4;
    default:
      return std::nullopt;
  }
}

bool BoostChoices::chosen(BoostType kind) const {
  const auto index = ChoiceIndex(kind);
  return index && choices()[*index] != 0;
}

void BoostChoices::SetChosen(BoostType kind, bool chosen) {
  if (const auto index = ChoiceIndex(kind)) mutable_choices()[*index] = chosen ? 1 : 0;
}

std::vector<BoostType> BoostChoices::ChosenKinds() const {
  std::vector<BoostType> out;
  // A kind given a slot in ChoiceIndex must be listed here too, in slot order.
  for (const BoostType kind :
       {BoostType::kMulticolorCandy, BoostType::kStripes, BoostType::kMarmalade})
    if (chosen(kind)) out.push_back(kind);
  return out;
}

void BoostChoices::ClearChoices() { mutable_choices().fill(0); }

// Growing happens on the write path only; the const spends() can still return a short list.
std::vector<int>& BoostChoices::mutable_spends() {
  std::vector<int>& spends = external_spends_ ? *external_spends_ : spends_;
  if (spends.size() < kSpends) spends.resize(kSpends, 0);
  return spends;
}

// With a handed-over list of two entries, kBomb (slot 2) reads as 0 until AddSpend grows the list
// to five and makes that entry 1.
int BoostChoices::spent(BoostType kind) const {
  const auto index = SpendIndex(kind);
  const std::vector<int>& list = spends();
  return index && *index < static_cast<int>(list.size()) ? list[*index] : 0;
}

void BoostChoices::AddSpend(BoostType kind) {
  if (const auto index = SpendIndex(kind)) ++mutable_spends()[*index];
}

void BoostChoices::ClearSpends() {
  for (int& spend : mutable_spends()) spend = 0;
}

}  // namespace tb
