// The downloads folder's names: one plain segment, regular files only, no link followed, the cli/
// folder beside the builds.
#include "Downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(Downloads, OnlyPlainNamesOfRegularFilesAreServed) {
  const fs::path root = fs::temp_directory_path() / ("kestrova-downloads-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "cli");
  fs::create_directories(root / "folder");
  std::ofstream(root / "latest.json") << "{}";
  std::ofstream(root / "Kestrova-2.1-000000000002-linux-x86_64.tar.gz") << "x";
  std::ofstream(root / "cli" / "latest.json") << "{}";
  std::ofstream(root.parent_path() / "outside.txt") << "secret";
  fs::create_symlink(root.parent_path() / "outside.txt", root / "link.txt");
  fs::create_directory_symlink(root.parent_path(), root / "up");

  const struct {
    const char* target;
    const char* served; // relative to the folder; null: not found
  } cases[] = {
      {"/download/latest.json", "latest.json"},
      {"/download/latest.json?x=1", "latest.json"},
      {"/download/Kestrova-2.1-000000000002-linux-x86_64.tar.gz", "Kestrova-2.1-000000000002-linux-x86_64.tar.gz"},
      {"/download/cli/latest.json", "cli/latest.json"},
      {"/download/missing.json", nullptr},
      {"/download/link.txt", nullptr},
      {"/download/folder", nullptr},
      {"/download/../outside.txt", nullptr},
      {"/download/%2e%2e/outside.txt", nullptr},
      {"/download/.hidden", nullptr},
      {"/download/up/outside.txt", nullptr},
      {"/download/cli/../latest.json", nullptr},
      {"/download/", nullptr},
      {"/api/v1/download/latest.json", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = server::Downloads::resolve(root, c.target);
    if (c.served) {
      ASSERT_TRUE(found) << c.target;
      EXPECT_EQ(*found, root / c.served) << c.target;
    } else {
      EXPECT_FALSE(found) << c.target;
    }
  }
  fs::remove_all(root);
  fs::remove(root.parent_path() / "outside.txt");
}
