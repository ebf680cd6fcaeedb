#pragma once
// Host-name resolution: synchronous, on the calling thread.
#include <string_view>
#include <sys/socket.h>
#include <vector>

#include "platform/net/NetError.h"
#include "platform/net/SocketAddress.h"

namespace engine::net {

class Dns {
public:
    // Fills out with the IPv4 and IPv6 addresses of host (a name or a numeric address)
    // for the socket type (SOCK_STREAM or SOCK_DGRAM), in the resolver's order, with
    // port 0. None with at least one address; NoAddress for an empty host or a lookup
    // that gave no usable address; HostNotFound or another error when the lookup failed.
    static NetError Resolve(std::string_view host, int socketType, std::vector<SocketAddress>& out);
};

}  // namespace engine::net
