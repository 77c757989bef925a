#pragma once
// Slow salted password hashing with scrypt. The stored text carries its own parameters:
// "scrypt$<log2 N>$<r>$<p>$<salt base64>$<hash base64>", so the cost can rise later.
#include <string>
#include <string_view>

namespace server {

struct ScryptCost {
  int logN = 15; // 32 MiB of memory with r = 8
  int r = 8;
  int p = 1;
};

std::string hashPassword(std::string_view password, ScryptCost cost = {});
// False for a wrong password and for stored text that is not ours; compares in constant time.
bool verifyPassword(std::string_view password, std::string_view stored);
// Sign-up and change accept 10 to 128 characters (code points), at most 4096 bytes.
bool passwordAcceptable(std::string_view password);

} // namespace server
