/*
 * Loads the master key from its file, creating it on first use, and seals and opens secrets with
 * it. The constructor must succeed before anything can be sealed, and open needs the same context
 * that seal was given.
 */
#include "SecretBox.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace server {

void writePrivateFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  ::chmod(file.parent_path().c_str(), 0700);
  // O_EXCL makes the call fail when the file exists, so a key already in use is not overwritten.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + file.string());
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot write " + file.string());
}

SecretBox::SecretBox(const std::filesystem::path& keyFile) {
  if (!std::filesystem::exists(keyFile)) writePrivateFile(keyFile, Wire::base64(Wire::randomBytes(Wire::keySize)) + "\n");
  // Nobody but the server's user may read the key, whatever mode the file was given later.
  ::chmod(keyFile.c_str(), 0600);
  std::ifstream in(keyFile);
  std::stringstream text;
  text << in.rdbuf();
  std::string line = text.str();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  auto key = Wire::unbase64(line);
  // Stops here instead of making a new key, which could not open what was sealed under the old
  // one.
  if (!key || key->size() != Wire::keySize) throw std::runtime_error("the master key file is damaged: " + keyFile.string());
  key_ = std::move(*key);
}

std::string SecretBox::seal(std::string_view secret, std::string_view context) const {
  return Wire::seal(key_, secret, context);
}

std::optional<std::string> SecretBox::open(std::string_view sealed, std::string_view context) const {
  return Wire::open(key_, sealed, context);
}

} // namespace server
