// The downloads folder's names: one plain segment, regular files only, no link followed, the cli/
// folder beside the builds; and through the real server, a link swapped in for the cli/ folder
// while files are being fetched leads nowhere.
#include "Downloads.h"

#include "LiveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the opened descriptor reads, closed after.
std::string drained(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  ::close(fd);
  return out;
}

} // namespace

TEST(Downloads, OnlyPlainNamesOfRegularFilesAreServed) {
  const fs::path root = fs::temp_directory_path() / ("kestrova-downloads-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "cli");
  fs::create_directories(root / "folder");
  std::ofstream(root / "latest.json") << "{}";
  std::ofstream(root / "Kestrova-2.1-000000000002-linux-x86_64.tar.gz") << "x";
  std::ofstream(root / "cli" / "latest.json") << "{\"cli\":1}";
  std::ofstream(root.parent_path() / "outside.txt") << "secret";
  fs::create_symlink(root.parent_path() / "outside.txt", root / "link.txt");
  fs::create_directory_symlink(root.parent_path(), root / "up");
  ::mkfifo((root / "pipe").c_str(), 0600);

  const struct {
    const char* target;
    const char* served; // its content; null: not found
  } cases[] = {
      {"/download/latest.json", "{}"},
      {"/download/latest.json?x=1", "{}"},
      {"/download/Kestrova-2.1-000000000002-linux-x86_64.tar.gz", "x"},
      {"/download/cli/latest.json", "{\"cli\":1}"},
      {"/download/missing.json", nullptr},
      {"/download/link.txt", nullptr},
      {"/download/folder", nullptr},
      {"/download/pipe", nullptr},
      {"/download/../outside.txt", nullptr},
      {"/download/%2e%2e/outside.txt", nullptr},
      {"/download/.hidden", nullptr},
      {"/download/up/outside.txt", nullptr},
      {"/download/cli/../latest.json", nullptr},
      {"/download/", nullptr},
      {"/api/v1/download/latest.json", nullptr},
  };
  for (const auto& c : cases) {
    const int fd = server::Downloads::open(root, c.target);
    if (c.served) {
      ASSERT_GE(fd, 0) << c.target;
      EXPECT_EQ(drained(fd), c.served) << c.target;
    } else {
      EXPECT_LT(fd, 0) << c.target;
      if (fd >= 0) ::close(fd);
    }
  }
  // A cli/ that is itself a link is not followed.
  fs::remove_all(root / "cli");
  fs::create_directory_symlink(root / "folder", root / "cli");
  std::ofstream(root / "folder" / "latest.json") << "{}";
  EXPECT_LT(server::Downloads::open(root, "/download/cli/latest.json"), 0);
  fs::remove_all(root);
  fs::remove(root.parent_path() / "outside.txt");
}

// While the cli/ folder and a link to a folder outside swap places as fast as they can, the
// server answers the cli feed from the folder or not at all, never from outside.
TEST_F(LiveFixture, ALinkSwappedInForTheCliFolderLeadsNowhere) {
  const fs::path root = dir / "downloads";
  const fs::path outside = dir / "outside";
  fs::create_directories(root / "cli");
  fs::create_directories(outside);
  std::ofstream(root / "cli" / "latest.json") << "inside";
  std::ofstream(outside / "latest.json") << "outside";
  fs::create_directory_symlink(outside, root / "swap");
  options.downloads = root;
  start();
  serve();

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      if (::renameat2(AT_FDCWD, (root / "cli").c_str(), AT_FDCWD, (root / "swap").c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket socket(ioc);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  boost::beast::flat_buffer buffer;
  int inside = 0, leaked = 0;
  for (int i = 0; i < 3000 || (swaps < 1000 && i < 100000); ++i) {
    boost::beast::http::request<boost::beast::http::empty_body> req{boost::beast::http::verb::get, "/download/cli/latest.json", 11};
    req.keep_alive(true);
    boost::beast::http::write(socket, req);
    boost::beast::http::response<boost::beast::http::string_body> res;
    boost::beast::http::read(socket, buffer, res);
    inside += res.body() == "inside";
    leaked += res.body() == "outside";
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << "of " << inside + leaked << " answered";
  // With the folder back in place, the feed is served.
  if (fs::is_symlink(root / "cli")) ::renameat2(AT_FDCWD, (root / "cli").c_str(), AT_FDCWD, (root / "swap").c_str(), RENAME_EXCHANGE);
  const server::HttpReply res = overLoopback(server::HttpRequest{boost::beast::http::verb::get, "/download/cli/latest.json", 11});
  EXPECT_EQ(res.body(), "inside");
}
