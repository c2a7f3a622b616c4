#include "app/serve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/web_assets.h"
#include "app/web_http.h"
#include "app/web_png.h"
#include "app/web_png_worker.h"
#include "host/num.h"
#include "module/gauges.h"
#include "sim/limits.h"
#include "sim/output.h"

namespace web {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

using sim::limits::kMaxConnections;
using sim::limits::kMaxUnsent;
using sim::limits::kRequestHeadTime;
using sim::limits::kRequestsPerTurn;
constexpr size_t kMaxPages = 16;             // live page connections
constexpr size_t kReadChunk = 16384;
constexpr size_t kMaxInput = 64 * 1024;      // unparsed bytes held for one connection
constexpr size_t kLowWater = 256 * 1024;     // a page gets new pictures only below this much unsent output
constexpr int kPageSendBuffer = 256 * 1024;  // kernel send buffer of a page connection
constexpr size_t kMaxNotes = 32;             // unsent text messages per page
constexpr size_t kMaxMessage = 512;          // a page message
constexpr int kPageMessagesPerTurn = 64;     // page messages handled per connection per loop turn
constexpr auto kIdle = sim::limits::kIdle;           // a plain HTTP connection without a request
constexpr auto kStalled = std::chrono::seconds(30);  // unsent output and no progress
constexpr auto kHoldAlive = std::chrono::milliseconds(1000);
constexpr auto kLinger = std::chrono::seconds(2);
constexpr double kRepeatSeconds = 0.1;  // a held area repeats at this interval, as in scripted holds

std::atomic<bool> g_stop{false};
void on_signal(int) { g_stop = true; }


struct Popup {
    int gauge;
    uint32_t window;
    const char* param;
};
constexpr Popup kPopups[] = {
    {module::G_PFD, 300, "pfd"},
    {module::G_MFD, 310, "mfd"},
    {module::G_EIC, 320, "eic"},
    {module::G_RADIO, 50, "rad"},
};

const Popup* popup_of(int gauge) {
    for (const Popup& p : kPopups)
        if (p.gauge == gauge) return &p;
    return nullptr;
}

bool is_loopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr) >> 24) == 127;
    if (sa->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(sa);
        return IN6_IS_ADDR_LOOPBACK(&a->sin6_addr);
    }
    return false;
}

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
        return in.size() + kReadChunk <= kMaxInput && (page || pending() < kMaxUnsent);
    }
    // Input left over from an earlier turn that can be worked on now.
    bool has_work() const { return backlog && pending() < kMaxUnsent; }
    // When its current request head began, or when it went quiet: the
    // smaller, the slower the client.
    Clock::time_point progress() const { return in.empty() ? last_input : head_since; }
};

class Server {
public:
    Server(const sim::Scenario& scenario, const ServeOptions& options);
    ~Server();
    int run();

private:
    void listen_on(const std::string& address, int port);
    void tick();
    void publish_events();
    void publish_pictures();
    void collect_pictures();
    void note_all(const std::string& frame);
    void accept_all();
    bool make_room();
    void expire(Conn& c, Clock::time_point now);
    void read_from(Conn& c);
    void handle_http(Conn& c);
    void handle_page(Conn& c);
    void answer(Conn& c, const Request& q);
    void on_message(Conn& c, const std::string& text);
    void fill(Conn& c);
    void flush(Conn& c);
    void note(Conn& c, std::string frame);
    std::string hello() const;
    std::string windows_message() const;
    json state() const;

    sim::Host host_;
    ServeOptions options_;
    bool loopback_ = true;
    int listen_fd_ = -1;
    std::string url_;
    int port_ = 0;
    std::vector<std::unique_ptr<Conn>> conns_;
    Clock::duration period_{};
    uint64_t frames_ = 0;
    uint64_t repeat_frames_ = 2;
    // Per placement: the picture version handed to the encoder, and the
    // version and message of the picture last encoded.
    std::vector<uint64_t> submitted_;
    std::vector<uint64_t> version_;
    std::vector<std::string> message_;
    std::map<uint32_t, bool> windows_;
    std::string state_body_;  // /state of the current frame, made once however often it is asked
    std::unique_ptr<FlightgearLink> flightgear_;
    PngWorker png_{serve_placements().size()};
};

Server::Server(const sim::Scenario& scenario, const ServeOptions& options) : options_(options) {
    sim::Scenario s = scenario;
    s.placements = serve_placements();
    sim::start(host_, s, 1.0);
    host_.set_compose_on_demand(true);
    const size_t n = host_.placements().size();
    version_.assign(n, 0);
    message_.resize(n);
    windows_ = host_.windows();
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.rate));
    repeat_frames_ = std::max<uint64_t>(1, static_cast<uint64_t>(std::lround(kRepeatSeconds * options.rate)));
    listen_on(options.address, options.port);
    if (options.flightgear) flightgear_ = std::make_unique<FlightgearLink>(host_, *options.flightgear);
}

Server::~Server() {
    for (auto& c : conns_)
        if (c->fd >= 0) close(c->fd);
    if (listen_fd_ >= 0) close(listen_fd_);
}

void Server::listen_on(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &res); rc != 0)
        throw std::runtime_error("--host " + address + ": " + gai_strerror(rc));
    std::string last_error = "no address";
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || listen(fd, 64) != 0) {
            last_error = std::strerror(errno);
            close(fd);
            continue;
        }
        listen_fd_ = fd;
        loopback_ = is_loopback(ai->ai_addr);
        break;
    }
    freeaddrinfo(res);
    if (listen_fd_ < 0)
        throw std::runtime_error("cannot listen on " + address + " port " + std::to_string(port) + ": " + last_error);
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&ss), &len);
    char name[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        inet_ntop(AF_INET6, &a->sin6_addr, name, sizeof name);
        port_ = ntohs(a->sin6_port);
        url_ = "http://[" + std::string(name) + "]:" + std::to_string(port_) + "/";
    } else {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &a->sin_addr, name, sizeof name);
        port_ = ntohs(a->sin_port);
        url_ = "http://" + std::string(name) + ":" + std::to_string(port_) + "/";
    }
}

int Server::run() {
    std::cout << "cockpit: serving the live cockpit at " << url_ << "\n";
    if (!loopback_)
        std::cout << "cockpit: from another device, open http://<this machine's address>:" << port_ << "/\n";
    if (flightgear_) std::cout << "cockpit: " << flightgear_->describe() << "\n";
    std::cout << "cockpit: " << options_.rate << " frames per second; Ctrl-C stops" << std::endl;

    Clock::time_point next = Clock::now();
    std::vector<pollfd> fds;
    while (!g_stop) {
        fds.clear();
        // Always listening: when full, a new client makes room (make_room).
        fds.push_back({listen_fd_, POLLIN, 0});
        bool backlog = false;
        for (auto& c : conns_) {
            short ev = 0;
            if (c->readable()) ev |= POLLIN;
            if (c->pending()) ev |= POLLOUT;
            fds.push_back({c->fd, ev, 0});
            backlog = backlog || c->has_work();
        }
        const size_t polled = fds.size() - 1;
        fds.push_back({png_.fd(), POLLIN, 0});
        if (flightgear_) fds.push_back({flightgear_->fd(), POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count();
        const int timeout =
            backlog || wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>((wait + 999) / 1000, 1000));
        const int rc = poll(fds.data(), fds.size(), timeout);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (flightgear_ && (fds.back().revents & POLLIN)) flightgear_->receive();
        // Connections accepted now are not in `fds`: they are looked at next time round.
        for (size_t i = 0; i < polled; ++i) {
            Conn& c = *conns_[i];
            const short re = fds[i + 1].revents;
            if (re & (POLLIN | POLLHUP | POLLERR)) read_from(c);
            else if (c.has_work() && !c.dead) c.page ? handle_page(c) : handle_http(c);
            if ((re & POLLOUT) && !c.dead) flush(c);
        }
        if (fds[0].revents & POLLIN) accept_all();
        collect_pictures();
        publish_events();
        if (Clock::now() >= next) {
            tick();
            next += period_;
            // After a stall, carry on from now rather than run a burst of frames.
            if (Clock::now() > next + 4 * period_) next = Clock::now() + period_;
        }
        if (flightgear_) flightgear_->flush();
        // Out at once: a frame's pictures and a press's answers wait for no poll.
        const Clock::time_point now = Clock::now();
        for (auto& c : conns_) {
            if (c->dead) continue;
            fill(*c);
            flush(*c);
            expire(*c, now);
        }
        for (auto& c : conns_)
            if (c->dead && c->fd >= 0) {
                close(c->fd);
                c->fd = -1;
                if (c->page) state_body_.clear();  // its page count changed
            }
        conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const auto& c) { return c->dead; }),
                     conns_.end());
    }
    std::cout << "cockpit: stopped after " << frames_ << " frames" << std::endl;
    return 0;
}

// --- the frame loop

void Server::tick() {
    const auto now = Clock::now();
    state_body_.clear();
    // Held areas fire before the frame, so the frame shows their effect.
    for (auto& c : conns_) {
        Hold& h = c->hold;
        if (!h.active) continue;
        if (now - h.seen > kHoldAlive) {
            h.active = false;  // the page stopped saying the button is down
            continue;
        }
        if (frames_ >= h.next_frame) {
            host_.click(h.placement, h.x, h.y);
            h.next_frame += repeat_frames_;
        }
    }
    host_.frame(1.0 / options_.rate);
    ++frames_;
    publish_pictures();
    publish_events();
    if (flightgear_)
        if (const std::string n = flightgear_->note_due(); !n.empty()) note_all(ws_frame(WS_TEXT, n));
}

// Only placements on the page are composed: each pop-up copy while its
// window is open, every other one always; and only while a page watches.
void Server::publish_pictures() {
    auto& ps = host_.placements();
    const bool watched = std::any_of(conns_.begin(), conns_.end(), [](const auto& c) { return c->page; });
    if (!watched) {
        // Nobody to send to: the next page gets every picture afresh.
        if (!submitted_.empty()) {
            submitted_.clear();
            png_.forget();
            for (auto& m : message_) m.clear();
        }
        return;
    }
    submitted_.resize(ps.size(), 0);
    for (size_t i = 0; i < ps.size(); ++i) {
        const Popup* pop = popup_of(ps[i].gauge);
        if (pop && ps[i].param == pop->param && !host_.window(pop->window)) continue;
        const std::vector<uint8_t>& picture = host_.picture(static_cast<int>(i));
        const uint64_t v = host_.picture_version(static_cast<int>(i)) + 1;  // 0: nothing sent yet
        if (submitted_[i] == v) continue;
        submitted_[i] = v;
        png_.submit(i, frames_, picture, ps[i].width, ps[i].height);
    }
}

// Pictures the encoder finished become the placements' newest messages.
void Server::collect_pictures() {
    for (PngWorker::Done& d : png_.take()) {
        // Picture message: kind 1, placement, frame number (little-endian), PNG.
        std::string payload(6, '\0');
        payload[0] = 1;
        payload[1] = static_cast<char>(d.slot);
        for (int b = 0; b < 4; ++b) payload[2 + b] = static_cast<char>((d.frame >> (8 * b)) & 0xFF);
        payload += d.png;
        message_[d.slot] = ws_frame(WS_BINARY, payload);
        ++version_[d.slot];
    }
}

void Server::publish_events() {
    for (const sim::Event& e : host_.events()) {
        if (!e.is_sound) continue;
        const std::string_view url = sound_path(e.sound);
        if (url.empty()) continue;
        note_all(ws_frame(WS_TEXT, json{{"type", "sound"}, {"url", url}, {"file", e.sound}}.dump()));
    }
    host_.clear_events();
    if (host_.windows() != windows_) {
        windows_ = host_.windows();
        for (auto& c : conns_)
            if (c->page) c->windows_due = true;
    }
}

void Server::note_all(const std::string& frame) {
    for (auto& c : conns_)
        if (c->page && !c->dead) note(*c, frame);
}

void Server::note(Conn& c, std::string frame) {
    // A page that does not keep up loses its oldest notes, never the loop its memory.
    if (c.notes.size() >= kMaxNotes) c.notes.pop_front();
    c.notes.push_back(std::move(frame));
}

json Server::state() const {
    json j = sim::state_json(host_);
    j["frame"] = frames_;
    j["rate"] = options_.rate;
    size_t pages = 0;
    for (const auto& c : conns_) pages += c->page ? 1 : 0;
    j["pages"] = pages;
    if (flightgear_) j["flightgear"] = flightgear_->status();
    return j;
}

std::string Server::windows_message() const {
    json w = json::object();
    for (const auto& [id, v] : host_.windows()) w[std::to_string(id)] = v;
    return ws_frame(WS_TEXT, json{{"type", "windows"}, {"windows", w}}.dump());
}

std::string Server::hello() const {
    json placements = json::array();
    const auto& ps = host_.placements();
    for (size_t i = 0; i < ps.size(); ++i) {
        const sim::Placement& p = ps[i];
        const module::GaugeInfo& info = module::kGaugeInfo[p.gauge];
        const Popup* pop = popup_of(p.gauge);
        const bool is_popup = pop && p.param == pop->param;
        json areas = json::array();
        if (const MouseRect* m = p.header.mouse_rect)
            for (int k = 0; m[k].kind != MOUSE_END && m[k].kind != MOUSE_PARENT_END; ++k)
                if (m[k].kind == MOUSE_CHILD)
                    areas.push_back({m[k].x, m[k].y, m[k].w, m[k].h, m[k].cursor,
                                     (m[k].mouse_flags & MOUSE_REPEAT_BIT) ? 1 : 0});
        json slot = nullptr;
        for (const sim::PanelSlot& s : sim::kPanelLayout)
            if (s.gauge == p.gauge && !is_popup) slot = {s.x, s.y};
        placements.push_back({{"index", i},
                              {"gauge", info.name},
                              {"param", p.param},
                              {"width", p.width},
                              {"height", p.height},
                              {"design", {info.design_width, info.design_height}},
                              {"popup", is_popup ? json(pop->window) : json(nullptr)},
                              {"window", pop ? json(pop->window) : json(nullptr)},
                              {"slot", slot},
                              {"areas", areas}});
    }
    return ws_frame(WS_TEXT, json{{"type", "hello"},
                                  {"rate", options_.rate},
                                  {"frame", frames_},
                                  {"flightgear", flightgear_ ? flightgear_->status()["state"] : json("off")},
                                  {"panel", {sim::PANEL_WIDTH, sim::PANEL_HEIGHT}},
                                  {"placements", placements}}
                                 .dump());
}

// --- connections

void Server::expire(Conn& c, Clock::time_point now) {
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

// Full: the plain connection that has been slowest to send its request
// (or longest quiet) goes, so a slow or idle crowd cannot shut anyone out.
// Page connections are never dropped for room.
bool Server::make_room() {
    size_t live = 0;
    Conn* slowest = nullptr;
    for (auto& c : conns_) {
        if (c->dead) continue;
        ++live;
        if (!c->page && (!slowest || c->progress() < slowest->progress())) slowest = c.get();
    }
    if (live < kMaxConnections) return true;
    if (!slowest) return false;
    slowest->dead = true;
    return true;
}

void Server::accept_all() {
    for (;;) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or an aborted connection: nothing to do
        if (!make_room()) {
            close(fd);
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->last_input = c->last_write = Clock::now();
        conns_.push_back(std::move(c));
    }
}

void Server::read_from(Conn& c) {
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
    if (c.page)
        handle_page(c);
    else
        handle_http(c);
    if (c.in.size() > kMaxInput) c.dead = true;  // cannot happen with the parsers' limits; kept as a bound
}

void Server::handle_http(Conn& c) {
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
        answer(c, r.request);
        if (!r.request.keep_alive) c.closing = true;
    }
    if (c.page && !c.in.empty()) handle_page(c);
}

void Server::answer(Conn& c, const Request& q) {
    const bool head = q.method == "HEAD";
    auto plain = [&](int status, const std::string& text, std::string_view extra = {}) {
        c.out += response(status, "text/plain; charset=utf-8", text + "\n", head, q.keep_alive, extra);
    };
    const std::string* host = q.header("host");
    if (loopback_ && host && !loopback_host(*host)) return plain(421, "this server answers only to its loopback address");
    if (q.method != "GET" && q.method != "HEAD") return plain(405, "only GET and HEAD", "Allow: GET, HEAD\r\n");

    if (q.path == "/ws") {
        if (head) return plain(405, "the live connection needs GET", "Allow: GET\r\n");
        if (!q.has_token("upgrade", "websocket") || !q.has_token("connection", "upgrade"))
            return plain(426, "expected a WebSocket upgrade", "Upgrade: websocket\r\n");
        const std::string* version = q.header("sec-websocket-version");
        if (!version || *version != "13")
            return plain(426, "expected WebSocket version 13", "Sec-WebSocket-Version: 13\r\n");
        const std::string* key = q.header("sec-websocket-key");
        if (q.count("sec-websocket-key") > 1) return plain(400, "more than one Sec-WebSocket-Key");
        if (!key || !ws_key_valid(*key)) return plain(400, "malformed Sec-WebSocket-Key");
        // Browsers send Origin: only this server's own page may drive the cockpit.
        if (const std::string* origin = q.header("origin"); origin && (!host || *origin != "http://" + *host))
            return plain(403, "the live connection is for this server's own page");
        size_t pages = 0;
        for (const auto& other : conns_) pages += other->page ? 1 : 0;
        if (pages >= kMaxPages) return plain(503, "too many pages open");
        c.out += "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Accept: " + ws_accept(*key) + "\r\n\r\n";
        c.page = true;
        state_body_.clear();
        // A modest kernel buffer: a slow page then skips stale pictures here
        // instead of receiving them seconds late from a deep queue.
        const int sndbuf = kPageSendBuffer;
        setsockopt(c.fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        c.sent.assign(host_.placements().size(), 0);
        c.notes.push_back(hello());
        c.windows_due = true;
        return;
    }
    if (q.path == "/state") {
        if (state_body_.empty()) state_body_ = state().dump() + "\n";
        c.out += response(200, "application/json", state_body_, head, q.keep_alive, "Cache-Control: no-store\r\n");
        return;
    }
    if (const Asset* a = find_asset(q.path)) {
        std::string extra = "Cache-Control: no-cache\r\n";
        if (q.path == "/")
            extra += "Content-Security-Policy: default-src 'self'; img-src 'self' data: blob:; "
                     "connect-src 'self' ws: wss:; media-src 'self' blob:\r\n";
        c.out += response(200, a->type, a->body, head, q.keep_alive, extra);
        return;
    }
    plain(404, "not found");
}

void Server::handle_page(Conn& c) {
    c.backlog = false;
    for (int handled = 0; !c.closing && !c.in.empty(); ++handled) {
        if (handled >= kPageMessagesPerTurn) {
            c.backlog = true;
            return;
        }
        WsParse f = parse_ws_frame(c.in, kMaxMessage);
        if (f.status == WsParse::Incomplete) return;
        if (f.status == WsParse::Error) {
            c.out += ws_close_frame(f.close_code, f.reason);
            c.closing = true;
            c.in.clear();
            c.hold.active = false;
            return;
        }
        c.in.erase(0, f.consumed);
        switch (f.opcode) {
            case WS_TEXT:
                on_message(c, f.payload);
                break;
            case WS_BINARY:
                c.out += ws_close_frame(1003, "text messages only");
                c.closing = true;
                c.hold.active = false;
                break;
            case WS_CLOSE:
                c.out += ws_close_frame(1000, "");
                c.closing = true;
                c.hold.active = false;
                break;
            case WS_PING:
                note(c, ws_frame(WS_PONG, f.payload));
                break;
            default:
                break;
        }
    }
}

void Server::on_message(Conn& c, const std::string& text) {
    ClientMessage m;
    std::string error;
    if (!parse_client_message(text, host_, m, error)) {
        note(c, ws_frame(WS_TEXT, json{{"type", "error"}, {"message", error}}.dump()));
        return;
    }
    switch (m.kind) {
        case ClientMessage::Down: {
            c.hold.active = false;
            state_body_.clear();
            const sim::MouseHit h = host_.hit(m.placement, m.x, m.y);
            host_.click(m.placement, m.x, m.y);
            // Pictures of later frames show the press: the page can time it.
            note(c, ws_frame(WS_TEXT, json{{"type", "ack"}, {"frame", frames_}}.dump()));
            if (h.child >= 0 &&
                (host_.placements()[m.placement].header.mouse_rect[h.child].mouse_flags & MOUSE_REPEAT_BIT)) {
                c.hold = Hold{true, m.placement, m.x, m.y, frames_ + repeat_frames_, Clock::now()};
            }
            break;
        }
        case ClientMessage::Up:
            c.hold.active = false;
            break;
        case ClientMessage::Held:
            if (c.hold.active) c.hold.seen = Clock::now();
            break;
    }
}

void Server::fill(Conn& c) {
    if (!c.page || c.closing || c.pending() >= kLowWater) return;
    // Notes first: the hello that the window state applies to is one.
    for (const std::string& n : c.notes) c.out += n;
    c.notes.clear();
    if (c.windows_due) {
        c.out += windows_message();
        c.windows_due = false;
    }
    // Only the newest picture of each placement goes out: a slow page skips
    // frames instead of queueing them. The round starts where the last one
    // stopped, so no placement starves.
    const size_t n = message_.size();
    const size_t start = c.next_placement;
    for (size_t k = 0; k < n && c.pending() < kLowWater; ++k) {
        const size_t i = (start + k) % n;
        if (c.sent[i] == version_[i] || message_[i].empty()) continue;
        c.out += message_[i];
        c.sent[i] = version_[i];
        c.next_placement = i + 1;
    }
}

void Server::flush(Conn& c) {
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

}  // namespace

std::vector<sim::PlacementSetup> serve_placements() {
    std::vector<sim::PlacementSetup> out;
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        const Popup* pop = popup_of(g);
        out.push_back({g, pop ? "dp" : "", 0, 0});
        if (pop) {
            const module::GaugeInfo& info = module::kGaugeInfo[g];
            out.push_back({g, pop->param, host::trunc_i32(std::lround(info.design_width * kPopupScale)),
                           host::trunc_i32(std::lround(info.design_height * kPopupScale))});
        }
    }
    return out;
}

bool parse_client_message(std::string_view text, const sim::Host& host, ClientMessage& out, std::string& error) {
    if (text.size() > kMaxMessage) {
        error = "message too long";
        return false;
    }
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        error = "type: missing";
        return false;
    }
    const std::string& kind = type->get_ref<const std::string&>();
    ClientMessage m;
    if (kind == "up" || kind == "held") {
        if (j.size() != 1) {
            error = kind + ": unexpected fields";
            return false;
        }
        m.kind = kind == "up" ? ClientMessage::Up : ClientMessage::Held;
        out = m;
        return true;
    }
    if (kind != "down") {
        error = "type: unknown message " + type->dump();
        return false;
    }
    for (const auto& [key, v] : j.items())
        if (key != "type" && key != "p" && key != "x" && key != "y") {
            error = "down: unknown field " + key;
            return false;
        }
    auto num = [&](const char* field, double& v) {
        const auto it = j.find(field);
        if (it == j.end() || !it->is_number()) {
            error = std::string("down.") + field + ": expected a number";
            return false;
        }
        v = it->get<double>();
        if (!std::isfinite(v)) {
            error = std::string("down.") + field + ": expected a finite number";
            return false;
        }
        return true;
    };
    double p = 0, x = 0, y = 0;
    if (!num("p", p) || !num("x", x) || !num("y", y)) return false;
    const auto& ps = host.placements();
    if (p != std::floor(p) || p < 0 || p >= static_cast<double>(ps.size())) {
        error = "down.p: no placement " + json(p).dump();
        return false;
    }
    m.kind = ClientMessage::Down;
    m.placement = host::trunc_i32(p);
    const module::GaugeInfo& info = module::kGaugeInfo[ps[m.placement].gauge];
    if (!(x >= 0 && x < info.design_width && y >= 0 && y < info.design_height)) {
        error = "down: point (" + json(x).dump() + ", " + json(y).dump() + ") lies outside " + info.name + " (" +
                std::to_string(info.design_width) + " x " + std::to_string(info.design_height) + ")";
        return false;
    }
    m.x = host::trunc_i32(x);
    m.y = host::trunc_i32(y);
    out = m;
    return true;
}

namespace {

// A TCP port as a Host header states it: 1 to 65535.
bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int n = std::stoi(std::string(port));
    return n >= 1 && n <= 65535;
}

}  // namespace

bool loopback_host(std::string_view h) {
    std::string_view name = h;
    if (!name.empty() && name.front() == '[') {
        const size_t close = name.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !valid_port(rest.substr(1)))) return false;
        name = name.substr(1, close - 1);
        return name == "::1";
    }
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (!valid_port(name.substr(colon + 1))) return false;
        name = name.substr(0, colon);
    }
    if (name == "localhost") return true;
    in_addr a{};
    const std::string text(name);
    return inet_pton(AF_INET, text.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

int serve(const sim::Scenario& scenario, const ServeOptions& options) {
    if (!(options.rate >= 1 && options.rate <= 60)) throw std::invalid_argument("rate");
    g_stop = false;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    Server server(scenario, options);
    return server.run();
}

}  // namespace web
