/*
 * Looks up a host with getaddrinfo, keeps the addresses SocketAddress can hold and reports
 * failures as NetError.
 */
#include "platform/net/Dns.h"

#include <netdb.h>
#include <string>

namespace engine::net {

NetError Dns::Resolve(std::string_view host, int socketType, std::vector<SocketAddress>& out) {
    out.clear();
    if (host.empty()) return NetError::NoAddress;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    addrinfo* list = nullptr;
    // getaddrinfo needs a null-terminated string, which a string_view does not guarantee.
    const std::string name(host);
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) return MapAddrInfoError(rc);
    for (addrinfo* it = list; it; it = it->ai_next) {
        SocketAddress address = SocketAddress::FromSystem(it->ai_addr, it->ai_addrlen);
        // Entries of other families convert to an empty address and are skipped.
        if (!address.IsEmpty()) out.push_back(address);
    }
    freeaddrinfo(list);
    return out.empty() ? NetError::NoAddress : NetError::None;
}

}  // namespace engine::net
