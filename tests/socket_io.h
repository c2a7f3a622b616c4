// Blocking socket helpers for the tests that talk to a running server.
#pragma once

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace test {

// A loopback IPv4 address at `port` (0: any free port, for bind).
inline sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A blocking connection to the loopback server at `port`; -1 when refused.
inline int connect_loopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in a = loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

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

enum class Got { data, nothing, closed };

// Appends what arrives within `ms` to `buf`, telling a quiet connection
// from a closed one.
inline Got recv_for(int fd, std::string& buf, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return Got::nothing;
    char tmp[65536];
    const ssize_t n = recv(fd, tmp, sizeof tmp, 0);
    if (n <= 0) return Got::closed;
    buf.append(tmp, static_cast<size_t>(n));
    return Got::data;
}

// Appends what arrives within `ms` to `buf`; false on close, error or timeout.
inline bool recv_some(int fd, std::string& buf, int ms) { return recv_for(fd, buf, ms) == Got::data; }

// The first whole unmasked WebSocket frame at the front of `buf`: its
// opcode, and where its payload lies. False while it has not all arrived.
inline bool next_frame(const std::string& buf, int& opcode, size_t& pos, uint64_t& len) {
    if (buf.size() < 2) return false;
    len = static_cast<uint8_t>(buf[1]) & 0x7F;
    pos = 2;
    if (len == 126) {
        if (buf.size() < 4) return false;
        len = (uint64_t(uint8_t(buf[2])) << 8) | uint8_t(buf[3]);
        pos = 4;
    } else if (len == 127) {
        if (buf.size() < 10) return false;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | uint8_t(buf[2 + i]);
        pos = 10;
    }
    if (buf.size() < pos + len) return false;
    opcode = buf[0] & 0x0F;
    return true;
}

}  // namespace test
