// Where a site is published: an sftp://, ftps:// (explicit TLS) or plain ftp:// address with a
// user, a host, an optional port and the remote folder. A password never belongs in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

enum class TProtocol { kSftp, kFtps, kFtp };

struct TDestination {
  TProtocol protocol = TProtocol::kSftp;
  std::string user;
  std::string host;
  int port = 0;  // the protocol's own when 0
  // The remote folder, with a trailing "/": absolute ("/var/www/"), or under the login folder
  // when the address gives "/~/..." ("public_html/"; "" for the login folder itself).
  std::string folder;
};

// url as it may be shown: a password written in it ("sftp://user:secret@host/") left out.
std::string AddressWithoutPassword(std::string_view url);

// The destination at url, or nothing with *err saying why (in English, for a message).
std::optional<TDestination> ParseDestination(std::string_view url, std::string* err);

// The address as the user writes it, without a password.
std::string DestinationUrl(const TDestination& destination);

// The server as "HOST:PORT" ("[::1]:22" for an IPv6 address), with the protocol's own port
// when the address names none: which server a host key or a failure is about.
std::string ServerAddress(const TDestination& destination);

}  // namespace zorvik
