#pragma once
// Where a member's own provider may be reached. Members type these addresses and the server POSTs
// to them, so an address inside the server's own networks (loopback, private, link-local, the
// cloud metadata service) is refused unless the operator names the host with --ai-allow-host.
// The name is resolved once per call and the connection goes to the address that was checked.
#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The IPv4 address an IPv6 address stands for: IPv4-mapped (::ffff:a.b.c.d), IPv4-translated
// (::ffff:0:a.b.c.d) or well-known NAT64 (64:ff9b::a.b.c.d); none for any other.
std::optional<boost::asio::ip::address_v4> carriedV4(const boost::asio::ip::address_v6& address);
// Local-use NAT64 (64:ff9b:1::/48): a network's own IPv4 addresses, embedded where its prefix
// length puts them, so they are judged as inner as a whole.
bool localNat64(const boost::asio::ip::address_v6& address);

// True for an address a member's provider may not reach: unspecified, loopback, private,
// carrier-grade NAT, link-local (with the metadata service), multicast, reserved, documentation,
// unique-local, local-use NAT64; IPv4 inside IPv6 (carriedV4) is judged as IPv4.
bool innerAddress(const boost::asio::ip::address& address);

class AddressRule {
public:
  // Shared providers: any address the provider URL rule lets through.
  static AddressRule open() { return AddressRule(false, {}); }
  // Members' providers: no inner addresses, except on the hosts named.
  static AddressRule outward(std::vector<std::string> allowedHosts) { return AddressRule(true, std::move(allowedHosts)); }

  // Whether `host` (as written in the URL) may be connected to at `address`.
  bool permits(std::string_view host, const boost::asio::ip::address& address) const;
  // Whether the host as written is refused before any lookup: an inner address literal, or a
  // name that only ever means this machine or its own network.
  bool refusesOutright(std::string_view host) const;

private:
  AddressRule(bool outward, std::vector<std::string> allowed) : outward_(outward), allowed_(std::move(allowed)) {}
  bool allowedHost(std::string_view host) const;

  bool outward_;
  std::vector<std::string> allowed_;
};

} // namespace server
