#include "app/web_conn.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace web {
namespace {

using sim::limits::kMaxUnsent;
using sim::limits::kRequestHeadTime;
using sim::limits::kRequestsPerTurn;
constexpr size_t kMaxNotes = 32;          // unsent text messages per page
constexpr int kPageMessagesPerTurn = 64;  // page messages handled per connection per loop turn
constexpr auto kIdle = sim::limits::kIdle;           // a plain HTTP connection without a request
constexpr auto kStalled = std::chrono::seconds(30);  // unsent output and no progress
constexpr auto kLinger = std::chrono::seconds(2);

void handle_page(Conn& c, const ConnHandlers& h);

void handle_http(Conn& c, const ConnHandlers& h) {
    // A few answers per connection per loop turn, and none while its earlier
    // answers wait unsent: pipelining costs the frame loop nothing.
    c.backlog = false;
    for (int answered = 0; !c.closing && !c.page && !c.in.empty(); ++answered) {
        if (answered >= kRequestsPerTurn || c.pending() >= kMaxUnsent) {
            c.backlog = true;
            return;
        }
        const ParseResult r = parse_request(c.in);
        if (r.status == ParseResult::Incomplete) return;
        if (r.status == ParseResult::Error) {
            c.out += response(r.error, "text/plain; charset=utf-8", r.reason + "\n", false, false);
            c.closing = true;
            c.in.clear();
            return;
        }
        c.in.erase(0, r.consumed);
        c.head_since = Clock::now();  // the next request's head starts now
        h.request(c, r.request);
        if (!r.request.keep_alive) c.closing = true;
    }
    if (c.page && !c.in.empty()) handle_page(c, h);
}

// The WebSocket protocol of a page: text messages go to the handler, a
// ping is answered, anything else closes the connection and ends its hold.
void handle_page(Conn& c, const ConnHandlers& h) {
    auto close_with = [&](uint16_t code, const std::string& reason) {
        c.out += ws_close_frame(code, reason);
        c.closing = true;
        c.hold.active = false;
    };
    c.backlog = false;
    for (int handled = 0; !c.closing && !c.in.empty(); ++handled) {
        if (handled >= kPageMessagesPerTurn) {
            c.backlog = true;
            return;
        }
        WsParse f = parse_ws_frame(c.in, kMaxMessage);
        if (f.status == WsParse::Incomplete) return;
        if (f.status == WsParse::Error) {
            close_with(f.close_code, f.reason);
            c.in.clear();
            return;
        }
        c.in.erase(0, f.consumed);
        switch (f.opcode) {
            case WS_TEXT:
                h.message(c, f.payload);
                break;
            case WS_BINARY:
                close_with(1003, "text messages only");
                break;
            case WS_CLOSE:
                close_with(1000, "");
                break;
            case WS_PING:
                c.note(ws_frame(WS_PONG, f.payload));
                break;
            default:
                break;
        }
    }
}

}  // namespace

void Conn::note(std::string frame) {
    if (notes.size() >= kMaxNotes) notes.pop_front();
    notes.push_back(std::move(frame));
}

void resume(Conn& c, const ConnHandlers& h) { c.page ? handle_page(c, h) : handle_http(c, h); }

void read_from(Conn& c, const ConnHandlers& h) {
    char buf[kReadChunk];
    const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        c.dead = true;  // closed or reset: a hold of this page ends with it
        return;
    }
    if (n < 0) return;
    if (c.closing) return;  // the answer is final: what still arrives is dropped
    c.last_input = Clock::now();
    if (c.in.empty()) c.head_since = c.last_input;
    c.in.append(buf, static_cast<size_t>(n));
    resume(c, h);
    if (c.in.size() > kMaxInput) c.dead = true;  // cannot happen with the parsers' limits; kept as a bound
}

void flush(Conn& c) {
    while (c.pending()) {
        const ssize_t n = send(c.fd, c.out.data() + c.out_off, c.pending(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            c.out_off += static_cast<size_t>(n);
            c.last_write = Clock::now();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        c.dead = true;
        return;
    }
    if (!c.pending()) {
        c.out.clear();
        c.out_off = 0;
        // Closing at once with unread input would reset the connection and
        // could lose the answer on its way: shut our side, drop the rest.
        if (c.closing && !c.lingering) {
            shutdown(c.fd, SHUT_WR);
            c.lingering = true;
            c.last_write = Clock::now();
        }
    } else if (c.out_off > (1u << 20)) {
        c.out.erase(0, c.out_off);
        c.out_off = 0;
    }
}

void expire(Conn& c, Clock::time_point now) {
    if (c.dead) return;
    // (Complete requests held back for a client that does not read its answers are no slow head.)
    if (!c.page && !c.closing && !c.backlog && !c.in.empty() && now - c.head_since > kRequestHeadTime) {
        // However it trickles in, a request head has a few seconds to arrive whole.
        c.out += response(408, "text/plain; charset=utf-8", "request head not complete in time\n", false, false);
        c.in.clear();
        c.closing = true;
        c.backlog = false;
        flush(c);
    }
    if (!c.page && !c.pending() && c.in.empty() && now - c.last_input > kIdle) c.dead = true;
    if (c.pending() && now - c.last_write > kStalled) c.dead = true;
    if (c.lingering && now - c.last_write > kLinger) c.dead = true;
}

}  // namespace web
