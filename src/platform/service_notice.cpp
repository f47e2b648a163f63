/*
 * Sends one datagram to the Unix socket the environment names and reports whether all of it went
 * out; an unset or empty variable or a path too long for the address gives false before a socket
 * is opened.
 */
#include "platform/service_notice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace tirra {

bool announceReady() {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path, length);
  if (path[0] == '@') address.sun_path[0] = '\0';  // an abstract socket
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  static const char kReady[] = "READY=1";
  // Only the name's own bytes are counted, as trailing zeros would become part of an abstract
  // name.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const bool sent = ::sendto(fd, kReady, sizeof kReady - 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), size) ==
                    static_cast<ssize_t>(sizeof kReady - 1);
  ::close(fd);
  return sent;
}

}  // namespace tirra
