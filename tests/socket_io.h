// Blocking socket helpers for the tests that talk to a running server.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <string>

namespace test {

// Sends all of `s`; false when the connection fails first.
inline bool send_all(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        const ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Appends what arrives within `ms` to `buf`; false on close, error or timeout.
inline bool recv_some(int fd, std::string& buf, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char tmp[65536];
    const ssize_t n = recv(fd, tmp, sizeof tmp, 0);
    if (n <= 0) return false;
    buf.append(tmp, static_cast<size_t>(n));
    return true;
}

}  // namespace test
