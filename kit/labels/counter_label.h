#pragma once

// A label that shows a counter in decimal. Bound once to its counter (the builder of its screen
// says which: the keeper's lives, coins, balance or level, a button's badge count), it writes
// the counter's value at once and again in the call that changes the counter, so it is right in
// that same frame, and it does nothing on the frames in between. While hidden or disabled it
// keeps its text (a screen that animates the number itself disables it) and shows the counter
// again when it is shown or enabled.

#include "engine/component.h"

namespace tb {

class Counter;
class Node;

class CounterLabel : public Component {
 public:
  // Puts a counter label on `label` (a plain or shadowed label of kit/ui/layout.h) bound to
  // `counter`, which must outlive the label: a counter of the running world, or one held by a
  // component on the label's node or above it.
  static CounterLabel* Bind(Node& label, const Counter& counter);

  // Shows `counter` from now on instead of the counter bound before.
  void Bind(const Counter& counter);
  // Writes the bound counter's value now (nothing while unbound).
  void Show();

 protected:
  void OnEnable() override { Show(); }
  // A copy follows the original's counter.
  void OnCloned() override;

 private:
  void Listen();

  // The listener ends with the label by itself; a label bound anew leaves its old counter.
  const Counter* counter_ = nullptr;
  int listener_ = 0;
};

}  // namespace tb
