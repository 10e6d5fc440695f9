// The reads libmicrohttpd makes, wrapped so ConnectionGuard sees each request's raw bytes. The
// program's own definitions come first in the dynamic symbol lookup, so the library's calls land
// here; the real functions are the next ones found. Kept apart from any header that declares
// recv itself (glibc's fortified inline version would clash with this definition).
#include <dlfcn.h>
#include <sys/types.h>

#include <gnutls/gnutls.h>

#include "server/connection_guard.h"

namespace {

using RecvFn = ssize_t (*)(int, void*, size_t, int);
using TlsRecvFn = ssize_t (*)(gnutls_session_t, void*, size_t);

RecvFn nextRecv() {
    static const auto fn = reinterpret_cast<RecvFn>(dlsym(RTLD_NEXT, "recv"));
    return fn;
}

TlsRecvFn nextTlsRecv() {
    static const auto fn = reinterpret_cast<TlsRecvFn>(dlsym(RTLD_NEXT, "gnutls_record_recv"));
    return fn;
}

}  // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags) {
    return server::guardedRead(fd, buffer, nextRecv()(fd, buffer, size, flags), flags);
}

extern "C" ssize_t gnutls_record_recv(gnutls_session_t session, void* buffer, size_t size) {
    const ssize_t got = nextTlsRecv()(session, buffer, size);
    if (got <= 0) return got;
    return server::guardedTlsRead(session, gnutls_transport_get_int(session), buffer, got);
}

long server::realRecv(int fd, void* buffer, unsigned long size, int flags) {
    return nextRecv()(fd, buffer, size, flags);
}
