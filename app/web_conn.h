// One client connection of the live server and what it does on its own:
// reading and sending without blocking, timing out, the HTTP request loop
// (pipelining within limits) and the WebSocket protocol of a page. What a
// request or a page message means is the caller's, through `ConnHandlers`.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/web_http.h"
#include "sim/limits.h"

namespace web {

using Clock = std::chrono::steady_clock;

inline constexpr size_t kReadChunk = 16384;
inline constexpr size_t kMaxInput = 64 * 1024;  // unparsed bytes held for one connection
inline constexpr size_t kMaxMessage = 512;      // a page message

// A held mouse area of a page, repeating while the page says it is down.
struct Hold {
    bool active = false;
    int placement = -1, x = 0, y = 0;
    uint64_t next_frame = 0;
    Clock::time_point seen{};
};

struct Conn {
    int fd = -1;
    bool page = false;      // upgraded to the page's live connection
    bool closing = false;   // close once the output is out
    bool lingering = false; // output out and our side shut: dropping input until the peer closes
    bool dead = false;
    std::string in, out;
    size_t out_off = 0;
    Clock::time_point last_input, last_write;
    Clock::time_point head_since;  // when the request head now in `in` began
    bool backlog = false;          // complete requests wait for the next loop turn
    // Live page: the picture version last sent per placement, pending text
    // messages, and whether the window state is due.
    std::vector<uint64_t> sent;
    // The pixel size it shows each placement at (0 x 0: not shown), and
    // the pop-up windows open on it.
    struct Size {
        int w = 0, h = 0;
    };
    std::vector<Size> want;
    std::vector<uint32_t> popups;
    std::deque<std::string> notes;
    bool windows_due = false;
    size_t next_placement = 0;  // where the next round of pictures starts
    Hold hold;

    size_t pending() const { return out.size() - out_off; }
    // Plain connections are read only while their answers go out and their
    // input stays within bounds: a client that never reads stalls itself.
    bool readable() const {
        if (lingering) return true;
        if (closing) return false;
        return in.size() + kReadChunk <= kMaxInput && (page || pending() < sim::limits::kMaxUnsent);
    }
    // Input left over from an earlier turn that can be worked on now.
    bool has_work() const { return backlog && pending() < sim::limits::kMaxUnsent; }
    // When its current request head began, or when it went quiet: the
    // smaller, the slower the client.
    Clock::time_point progress() const { return in.empty() ? last_input : head_since; }
    // Queues a text message for the page; one that does not keep up loses
    // its oldest notes, never the loop its memory.
    void note(std::string frame);
};

struct ConnHandlers {
    std::function<void(Conn&, const Request&)> request;     // a complete HTTP request
    std::function<void(Conn&, const std::string&)> message;  // a page's text message
};

// Reads what has arrived and works on it; marks the connection dead when
// the peer closed or reset it.
void read_from(Conn& c, const ConnHandlers& h);
// Works on input held back from an earlier turn.
void resume(Conn& c, const ConnHandlers& h);
// Sends what the socket takes now; shuts our side once a closing answer is out.
void flush(Conn& c);
// Times out slow request heads, idle and stalled connections.
void expire(Conn& c, Clock::time_point now);

}  // namespace web
