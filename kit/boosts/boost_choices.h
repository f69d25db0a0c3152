#pragma once

// What the boost icons write: the three pre-level choices and the five in-play spend counters.
//
//  - Pre-level choices, each 0 or 1: index 0 multicolour candy, 1 striped, 2 marmalade. A toggle
//    checked sets its entry to 1, unchecked to 0.
//  - Spend counters: index 0 extra moves, 1 extra time, 2 bomb, 3 explode area, 4 free move.
//    Each in-play use of one of these boosts adds one (the stock is taken by the keeper).
// The values live here until the player data model hands over its own lists with Use() (they
// must then outlive their use); one BoostChoices per running world, so they survive reloads of
// the game scene.

#include <array>
#include <optional>
#include <vector>

#include "kit/resources/boost_type.h"

namespace tb {

class BoostChoices {
 public:
  static constexpr int kChoices = 3;
  static constexpr int kSpends = 5;

  static BoostChoices& Current();

  // nullptr: the own list again. A spend list shorter than kSpends is grown with zeros.
  void Use(std::array<int, kChoices>* choices, std::vector<int>* spends);

  // The entry of a pre-level boost; none for the kinds that are not chosen before a level.
  static std::optional<int> ChoiceIndex(BoostType kind);
  // The counter of an in-play boost; none for the kinds that are not counted.
  static std::optional<int> SpendIndex(BoostType kind);

  bool chosen(BoostType kind) const;
  void SetChosen(BoostType kind, bool chosen);
  // The chosen kinds, in list order (what the level places on its starting board).
  std::vector<BoostType> ChosenKinds() const;
  void ClearChoices();

  int spent(BoostType kind) const;
  void AddSpend(BoostType kind);
  void ClearSpends();

  const std::array<int, kChoices>& choices() const {
    return external_choices_ ? *external_choices_ : choices_;
  }
  const std::vector<int>& spends() const { return external_spends_ ? *external_spends_ : spends_; }

 private:
  std::array<int, kChoices>& mutable_choices() {
    return external_choices_ ? *external_choices_ : choices_;
  }
  std::vector<int>& mutable_spends();

  std::array<int, kChoices> choices_{};
  std::vector<int> spends_ = std::vector<int>(kSpends, 0);
  std::array<int, kChoices>* external_choices_ = nullptr;
  std::vector<int>* external_spends_ = nullptr;
};

}  // namespace tb
