#pragma once

#include <string>
#include <vector>

namespace tb {

class Node;
class World;

// A shown text that does not fit, found on the same layout the renderer draws.
struct TextFitProblem {
  enum class Kind {
    kClipped,   // lines are dropped at the bottom of its rectangle
    kOverflow,  // its letters run past its rectangle (wrapped lines below it, a long line beside)
    kOverlap,   // its letters cover those of a sibling's text
  };
  Kind kind;
  std::string path;  // node path from its root
  std::string text;
  std::string language;  // the setting "Language" at the time of the check
  std::string detail;    // how far, in the text's own pixels
};

// Every shown, enabled, visible text under `root` (itself included) that is clipped, runs past
// its rectangle or overlaps the text of a sibling node (a sibling with the same words is its
// shadow, not another label) or of a node of the same name in a sibling holder (the cells of
// one set: a wheel's sectors, a grid's buttons). Letters are measured where they are drawn,
// turned with their nodes. `language` is copied into each problem.
std::vector<TextFitProblem> CheckTextFit(const Node& root, const std::string& language);
// The same over every root of the world, with the language of its settings.
std::vector<TextFitProblem> CheckTextFit(const World& world);
// The setting "Language", or "unset" when there is none (or no settings store).
std::string LanguageOf(const World& world);

const char* KindName(TextFitProblem::Kind kind);
// One line: "clipped LevelStart/Box/Title [En] "Level 1": 2 of 3 lines shown".
std::string Describe(const TextFitProblem& problem);

}  // namespace tb
