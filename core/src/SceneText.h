#pragma once
// Text widths for scenes, measured by the host with the font the renderer draws with (through the
// session's Measure), remembered for the length of one scene: diagrams repeat the same column
// names and types many times.
#include "Executor.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova::scene {

class TextMetrics {
public:
  explicit TextMetrics(const Measure& measure) : measure_(measure) {}

  double width(const std::string& text, double size, bool bold = false, bool italic = false);
  // The text broken into lines no wider than `maxWidth`: at line breaks, then between words, and
  // inside a word only where the word alone is too wide.
  std::vector<std::string> wrap(const std::string& text, double size, double maxWidth, bool bold = false);
  // The text cut short with "…" so that it fits `maxWidth`.
  std::string fit(const std::string& text, double size, double maxWidth, bool bold = false);

  // The CSS font shorthand a size and style are measured with.
  static std::string font(double size, bool bold, bool italic);

private:
  const Measure& measure_;
  std::unordered_map<std::string, double> cache_;
  std::string key_; // reused, so that a known width costs no allocation
};

// The code points of UTF-8 text, each as its own string.
std::vector<std::string> codePoints(const std::string& text);

} // namespace kestrova::scene
