/*
 * Folds errno values and getaddrinfo results into NetError and gives each value a fixed text. Many
 * system codes share one result, so the exact cause cannot be read back from it.
 */
#include "platform/net/NetError.h"

#include <cerrno>
#include <netdb.h>

namespace engine::net {

NetError MapErrno(int code) {
    switch (code) {
        case 0: return NetError::None;
        // Where EWOULDBLOCK equals EAGAIN, a second case label with the same value would not
        // compile, hence the guard.
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return NetError::WouldBlock;
        case EINPROGRESS:
        case EALREADY: return NetError::InProgress;
        case ETIMEDOUT: return NetError::TimedOut;
        case ECONNREFUSED: return NetError::Refused;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE: return NetError::Reset;
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN: return NetError::Unreachable;
        case EADDRINUSE:
        case EADDRNOTAVAIL: return NetError::AddressInUse;
        case ENOTCONN: return NetError::NotConnected;
        case EBADF:
        case EINVAL:
        case ENOTSOCK:
        case EAFNOSUPPORT:
        case EMSGSIZE: return NetError::Invalid;
        default: return NetError::Other;
    }
}

NetError MapAddrInfoError(int code) {
    switch (code) {
        case 0: return NetError::None;
        case EAI_NONAME:
#ifdef EAI_NODATA
        // Not every platform defines this code or EAI_ADDRFAMILY, so each is compiled in only
        // where it exists.
        case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
#endif
        case EAI_FAIL:
        // A temporary resolver failure is reported just like an unknown name.
        case EAI_AGAIN: return NetError::HostNotFound;
        case EAI_FAMILY:
        case EAI_SOCKTYPE:
        case EAI_SERVICE:
        case EAI_BADFLAGS: return NetError::Invalid;
        // errno holds the cause only until another call changes it, so map the result right after
        // getaddrinfo fails.
        case EAI_SYSTEM: return MapErrno(errno);
        default: return NetError::Other;
    }
}

std::string_view NetErrorName(NetError error) {
    switch (error) {
        case NetError::None: return "none";
        case NetError::WouldBlock: return "would block";
        case NetError::InProgress: return "in progress";
        case NetError::TimedOut: return "timed out";
        case NetError::Closed: return "closed";
        case NetError::Refused: return "refused";
        case NetError::Reset: return "reset";
        case NetError::Unreachable: return "unreachable";
        case NetError::HostNotFound: return "host not found";
        case NetError::NoAddress: return "no address";
        case NetError::AddressInUse: return "address in use";
        case NetError::NotConnected: return "not connected";
        case NetError::Invalid: return "invalid";
        case NetError::Other: return "other";
    }
    // Reached only by a number outside the enum. Leaving out a default case lets compilers warn
    // when a new value has no text.
    return "other";
}

}  // namespace engine::net
