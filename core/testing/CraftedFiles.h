#pragma once
// Project files made to hurt whoever reads them, each with a part of the text its refusal must
// hold; and a project whose numbers need all 17 digits. Shared by the core's tests, the script
// build's tests and the end-to-end uploads to the server.
#include "Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

struct CraftedFile {
  std::string what;
  std::vector<uint8_t> bytes;
  std::string refusal; // a part of the refusal's text
};

// Views and triggers where tables belong (an endless query, a 500 MB text), a table defined
// otherwise, JSON nested 100,000 deep in meta and in props, texts that are not UTF-8, numbers and
// blobs where texts belong, a number that is not finite.
std::vector<CraftedFile> craftedFiles();

// Sound projects but for a NUL in one text, as files written before edits refused NUL may hold
// one: in a name, in props and a props key, in a meta key and a meta value. Each opens with the
// NUL taken out and a warning.
struct NulFile {
  std::string what;
  std::vector<uint8_t> bytes;
};
std::vector<NulFile> nulFiles();

// A small project whose shapes and orders hold values that only read back exactly when every
// digit is kept: 17 significant digits, a subnormal, -0.0, integers beyond 2^53.
Model exactNumbersProject();

// Every record (and the meta) as its JSON text: numbers compare by their digits, so that 5 and 5.0,
// or 0.0 and -0.0, differ.
std::vector<std::string> recordTexts(const Model& model);

} // namespace kestrova
