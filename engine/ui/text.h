#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/alignment.h"
#include "engine/ui/graphic.h"

namespace tb {

// A label. Not a raycast target unless asked, so labels on buttons let taps reach the button's
// picture.
class Text : public Graphic {
 public:
  // What happens to lines below the rectangle.
  enum class Overflow { kOverflow, kTruncate };

  Text() : Graphic(false) {}

  // UTF-8.
  const std::string& text() const { return text_; }
  void set_text(std::string text) {
    text_ = std::move(text);
    ++writes_;
  }
  // How many times the text was set, changed or not: the benchmarks count a screen's work by it.
  uint64_t writes() const { return writes_; }
  int font_size() const { return font_size_; }
  void set_font_size(int size) { font_size_ = size; }
  Alignment alignment() const { return alignment_; }
  void set_alignment(Alignment alignment) { alignment_ = alignment; }
  // Breaks lines at the rectangle's width; otherwise lines run past it.
  bool wrap() const { return wrap_; }
  void set_wrap(bool wrap) { wrap_ = wrap; }
  Overflow overflow() const { return overflow_; }
  void set_overflow(Overflow overflow) { overflow_ = overflow; }
  bool bold() const { return bold_; }
  void set_bold(bool bold) { bold_ = bold; }

 private:
  std::string text_;
  int font_size_ = 40;
  Alignment alignment_ = Alignment::kMiddleCenter;
  bool wrap_ = true;
  Overflow overflow_ = Overflow::kOverflow;
  bool bold_ = false;
  uint64_t writes_ = 0;
};

}  // namespace tb
