#pragma once
// The server project that receives one edit: the opened project itself (bound) or the window's
// working copy, with the last revision of it that the window knows.
#include <QString>

#include <cstdint>

struct EditTarget {
  QString id;
  std::int64_t revision = 0;
  bool bound = false;
  bool operator==(const EditTarget&) const = default;
};
