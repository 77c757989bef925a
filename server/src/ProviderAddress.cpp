/*
 * Decides whether the server may connect to a host, first from the name as written and then from
 * the address it resolves to. refusesOutright works on the text alone and permits on an address;
 * both let the host through when the rule is not outward or the operator's list names it.
 * Otherwise both rely on innerAddress, which turns an IPv6 address carrying IPv4 into that IPv4
 * address and looks it up in one table of ranges. Nothing is resolved here, so permits must be
 * given the very address the connection will use.
 */
#include "ProviderAddress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace server {
namespace {

// The cast matters: std::tolower is undefined for a negative char, which a byte above 0x7F can be.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool innerV4(std::uint32_t a) {
  struct Net {
    std::uint32_t base;
    int bits;
  };
  static constexpr std::array<Net, 13> nets{{
      {0x00000000, 8},  // this network
      {0x0A000000, 8},  // private
      {0x64400000, 10}, // carrier-grade NAT
      {0x7F000000, 8},  // loopback
      {0xA9FE0000, 16}, // link-local, the metadata service among them
      {0xAC100000, 12}, // private
      {0xC0000000, 24}, // protocol assignments
      {0xC0000200, 24}, // documentation
      {0xC0A80000, 16}, // private
      {0xC6120000, 15}, // benchmarking
      {0xC6336400, 24}, // documentation
      {0xCB007100, 24}, // documentation
      {0xE0000000, 3},  // multicast and reserved, up to the broadcast address
  }};
  return std::any_of(nets.begin(), nets.end(), [a](const Net& n) {
    const std::uint32_t mask = n.bits == 0 ? 0 : ~std::uint32_t(0) << (32 - n.bits);
    return (a & mask) == n.base;
  });
}

} // namespace

std::optional<boost::asio::ip::address_v4> carriedV4(const boost::asio::ip::address_v6& address) {
  const auto b = address.to_bytes();
  static constexpr std::array<unsigned char, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  static constexpr std::array<unsigned char, 12> translated{0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0};
  static constexpr std::array<unsigned char, 12> nat64{0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& head : {mapped, translated, nat64}) {
    if (std::equal(head.begin(), head.end(), b.begin()))
      return boost::asio::ip::address_v4(boost::asio::ip::address_v4::bytes_type{b[12], b[13], b[14], b[15]});
  }
  return std::nullopt;
}

bool localNat64(const boost::asio::ip::address_v6& address) {
  const auto b = address.to_bytes();
  return b[0] == 0 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b && b[4] == 0 && b[5] == 1;
}

bool innerAddress(const boost::asio::ip::address& address) {
  if (address.is_v4()) return innerV4(address.to_v4().to_uint());
  const auto v6 = address.to_v6();
  const auto b = v6.to_bytes();
  if (const auto v4 = carriedV4(v6)) return innerV4(v4->to_uint());
  if (localNat64(v6)) return true;
  if (v6.is_unspecified() || v6.is_loopback() || v6.is_link_local() || v6.is_site_local() || v6.is_multicast()) return true;
  if ((b[0] & 0xFE) == 0xFC) return true;                                      // unique-local (fd00:ec2::254 too)
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return true; // documentation
  // Every other embedding of IPv4 (compatible ::a.b.c.d, 6to4 2002::/16) is refused rather than judged.
  if (std::all_of(b.begin(), b.begin() + 12, [](unsigned char c) { return c == 0; })) return true;
  if (b[0] == 0x20 && b[1] == 0x02) return true;
  return false;
}

// Compares whole names without regard to case, so naming a host does not admit its subdomains.
bool AddressRule::allowedHost(std::string_view host) const {
  const std::string h = lower(host);
  return std::any_of(allowed_.begin(), allowed_.end(), [&](const std::string& a) { return lower(a) == h; });
}

bool AddressRule::permits(std::string_view host, const boost::asio::ip::address& address) const {
  if (!outward_ || allowedHost(host)) return true;
  return !innerAddress(address);
}

bool AddressRule::refusesOutright(std::string_view host) const {
  if (!outward_ || allowedHost(host)) return false;
  boost::system::error_code ec;
  const auto address = boost::asio::ip::make_address(std::string(host), ec);
  // A literal address is settled here; only names go on to the suffix tests.
  if (!ec) return innerAddress(address);
  const std::string h = lower(host);
  for (std::string_view tail : {".localhost", ".local", ".internal", ".localdomain", ".home.arpa"}) {
    if (endsWith(h, tail)) return true;
  }
  // A name without a dot can only be resolved inside the local network.
  return h == "localhost" || h.find('.') == std::string::npos;
}

} // namespace server
