#pragma once
// The socket layer's one error vocabulary. Every system error code (errno, getaddrinfo)
// is mapped here and nowhere else, so the TCP and UDP transports report and compare
// the same values.
#include <string_view>

namespace engine::net {

enum class NetError {
    None = 0,
    WouldBlock,    // nothing to read or no room to write right now
    InProgress,    // a non-blocking connect has started
    TimedOut,      // a bounded wait ended without progress
    Closed,        // the peer ended the stream (orderly close), or the socket is shut down
    Refused,       // connection refused
    Reset,         // connection reset or aborted by the peer
    Unreachable,   // network or host unreachable
    HostNotFound,  // the name could not be resolved
    NoAddress,     // the name resolved to no usable address (or was empty)
    AddressInUse,
    NotConnected,
    Invalid,       // bad argument or a socket that is not open
    Other,
};

// errno value → NetError.
NetError MapErrno(int code);
// getaddrinfo result → NetError (EAI_SYSTEM consults errno).
NetError MapAddrInfoError(int code);
// A short stable name, for log lines ("refused", "reset", ...).
std::string_view NetErrorName(NetError error);

}  // namespace engine::net
