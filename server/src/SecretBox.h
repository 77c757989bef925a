#pragma once
// Seals secrets the server must read again later (session keys) under a master key kept in a
// 0600 file in the data folder, so a copy of the database alone gives none of them away.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class SecretBox {
public:
  // Reads the key file, or makes it (0600, in a 0700 folder) when it is missing.
  explicit SecretBox(const std::filesystem::path& keyFile);
  explicit SecretBox(std::string key) : key_(std::move(key)) {}

  // context binds a sealed secret to its row, so one row's secret cannot be moved to another.
  std::string seal(std::string_view secret, std::string_view context) const;
  std::optional<std::string> open(std::string_view sealed, std::string_view context) const;

private:
  std::string key_;
};

// Writes bytes to a new file with mode 0600; throws when the file exists or cannot be written.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace server
