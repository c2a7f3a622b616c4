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
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/web_assets.h"
#include "app/web_conn.h"
#include "app/web_feed.h"
#include "app/web_http.h"
#include "app/web_png_worker.h"
#include "host/num.h"
#include "module/gauges.h"
#include "sim/limits.h"
#include "sim/output.h"

namespace web {
namespace {

using nlohmann::json;

using sim::limits::kMaxConnections;
constexpr size_t kLowWater = 256 * 1024;     // a page gets new pictures only below this much unsent output
constexpr int kPageSendBuffer = 256 * 1024;  // kernel send buffer of a page connection
constexpr auto kHoldAlive = std::chrono::milliseconds(1000);
constexpr double kRepeatSeconds = 0.1;  // a held area repeats at this interval, as in scripted holds
constexpr size_t kKeptEncodings = 8;    // a page further behind than this gets a whole picture

std::atomic<bool> g_stop{false};
void on_signal(int) { g_stop = true; }

bool is_loopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr) >> 24) == 127;
    if (sa->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(sa);
        return IN6_IS_ADDR_LOOPBACK(&a->sin6_addr);
    }
    return false;
}

// The poll loop: the listening socket, the connections, the encoder and
// the feeds, and the frame clock. Requests and page messages reach it
// through the connection handlers.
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
    void answer(Conn& c, const Request& q);
    bool test_picture(size_t n, std::string& body, std::string& headers);
    void on_message(Conn& c, const std::string& text);
    void fill(Conn& c);
    void press(Conn* c, int placement, int x, int y);
    void apply_popups();
    void apply_sizes();
    size_t pages() const;
    json state() const;
    json feed_state() const;

    sim::Host host_;
    ServeOptions options_;
    bool loopback_ = true;
    int listen_fd_ = -1;
    std::string url_;
    int port_ = 0;
    std::vector<std::unique_ptr<Conn>> conns_;
    ConnHandlers handlers_{[this](Conn& c, const Request& q) { answer(c, q); },
                           [this](Conn& c, const std::string& text) { on_message(c, text); }};
    Clock::duration period_{};
    uint64_t frames_ = 0;
    uint64_t repeat_frames_ = 2;
    // Per placement: the picture version handed to the encoder, the number
    // of its last encoding, the last few encodings (each a whole picture or
    // laid over the one before), and whether a whole one was asked for.
    struct Encoded {
        uint64_t version = 0;
        bool full = false;
        std::string message;
    };
    std::vector<uint64_t> submitted_;
    std::vector<uint64_t> version_;
    std::vector<std::deque<Encoded>> encoded_;
    // Per placement: the picture of version `version` whole, made for a
    // page that joined or fell behind; the changes kept after it bring it
    // up to date, so the pages already up to date get nothing again.
    std::vector<Encoded> snapshot_;
    std::vector<bool> full_asked_;
    std::map<uint32_t, bool> windows_;
    std::string state_body_;  // /state of the current frame, made once however often it is asked
    std::vector<std::unique_ptr<Feed>> feeds_;
    bool sizes_due_ = false;  // a page asked for a new picture size
    json pages_json_ = json::object();  // the layout's pages, for every hello
    PngWorker png_{serve_placements().size()};
    // For the browser tests only: the server's own picture of a placement.
    bool test_pictures_ = false;
};

Server::Server(const sim::Scenario& scenario, const ServeOptions& options) : options_(options) {
    sim::Scenario s = scenario;
    s.placements = serve_placements();
    // Pop-ups are the pages' own: the host's windows open only as pages open them.
    for (int g = 0; g < module::GAUGE_COUNT; ++g)
        if (const Popup* p = popup_of(g)) s.windows[p->gate.popup_window] = false;
    sim::start(host_, s, 1.0);
    host_.set_compose_on_demand(true);
    const size_t n = host_.placements().size();
    version_.assign(n, 0);
    encoded_.resize(n);
    snapshot_.resize(n);
    full_asked_.assign(n, false);
    windows_ = host_.windows();
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.rate));
    repeat_frames_ = std::max<uint64_t>(1, static_cast<uint64_t>(std::lround(kRepeatSeconds * options.rate)));
    for (const auto& [name, p] : options.pages) pages_json_[name] = p;
    const char* test = std::getenv("COCKPIT_TEST_PICTURES");
    test_pictures_ = test && std::string_view(test) == "1";
    listen_on(options.address, options.port);
    if (options.flightgear) feeds_.push_back(std::make_unique<FlightgearLink>(host_, *options.flightgear));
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
        throw StartError("--host " + address + ": " + gai_strerror(rc));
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
        throw StartError("cannot listen on " + address + " port " + std::to_string(port) + ": " + last_error);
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
    for (const auto& [name, p] : options_.pages)
        std::cout << "cockpit: page " << name << " (" << p["show"].get<std::string>() << "): " << url_ << "p/" << name
                  << "\n";
    std::cout << "cockpit: one gauge alone: " << url_ << "d/PFD (or MFD, EIC, AP, RADIO, MCP, EIC_SEL)\n";
    for (const auto& f : feeds_) std::cout << "cockpit: " << f->describe() << "\n";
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
        const size_t first_feed = fds.size();
        for (const auto& f : feeds_) fds.push_back({f->fd(), POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count();
        const int timeout =
            backlog || wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>((wait + 999) / 1000, 1000));
        const int rc = poll(fds.data(), fds.size(), timeout);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (size_t i = 0; i < feeds_.size(); ++i)
            if (fds[first_feed + i].revents & POLLIN) feeds_[i]->receive();
        // Connections accepted now are not in `fds`: they are looked at next time round.
        for (size_t i = 0; i < polled; ++i) {
            Conn& c = *conns_[i];
            const short re = fds[i + 1].revents;
            if (re & (POLLIN | POLLHUP | POLLERR)) read_from(c, handlers_);
            else if (c.has_work() && !c.dead) resume(c, handlers_);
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
        for (const auto& f : feeds_) f->flush();
        // Out at once: a frame's pictures and a press's answers wait for no poll.
        const Clock::time_point now = Clock::now();
        for (auto& c : conns_) {
            if (c->dead) continue;
            fill(*c);
            flush(*c);
            expire(*c, now);
        }
        bool closed_page = false;
        for (auto& c : conns_)
            if (c->dead && c->fd >= 0) {
                close(c->fd);
                c->fd = -1;
                if (c->page) {
                    state_body_.clear();  // its page count changed
                    closed_page = true;
                }
            }
        conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const auto& c) { return c->dead; }),
                     conns_.end());
        // A closed page's pop-ups close with it.
        if (closed_page) {
            apply_popups();
            sizes_due_ = true;
        }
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
            press(c.get(), h.placement, h.x, h.y);
            h.next_frame += repeat_frames_;
        }
    }
    if (sizes_due_) apply_sizes();
    host_.frame(1.0 / options_.rate);
    ++frames_;
    publish_pictures();
    publish_events();
    if (frames_ % std::max<uint64_t>(1, static_cast<uint64_t>(options_.rate)) == 0) note_all(tick_message(frames_));
    for (const auto& f : feeds_)
        if (const std::string n = f->note_due(); !n.empty()) note_all(ws_frame(WS_TEXT, n));
}

// Only placements some page shows are composed, and encoded only while
// one of those pages can take more: a page still sending older output
// gets the newest picture once it drains, not every one in between.
void Server::publish_pictures() {
    auto& ps = host_.placements();
    std::vector<bool> shown(ps.size(), false), taken(ps.size(), false);
    for (const auto& c : conns_)
        if (c->page)
            for (size_t i = 0; i < c->want.size(); ++i) {
                shown[i] = shown[i] || c->want[i].w > 0;
                taken[i] = taken[i] || (c->want[i].w > 0 && !c->closing && c->pending() < kLowWater);
            }
    if (std::none_of(shown.begin(), shown.end(), [](bool b) { return b; })) {
        // Nobody to send to: the next page gets every picture afresh.
        if (!submitted_.empty()) {
            submitted_.clear();
            png_.forget();
            for (auto& e : encoded_) e.clear();
            snapshot_.assign(snapshot_.size(), {});
            full_asked_.assign(full_asked_.size(), false);
        }
        return;
    }
    submitted_.resize(ps.size(), 0);
    for (size_t i = 0; i < ps.size(); ++i) {
        if (!taken[i]) continue;
        const std::vector<uint8_t>& picture = host_.picture(static_cast<int>(i));
        const uint64_t v = host_.picture_version(static_cast<int>(i)) + 1;  // 0: nothing sent yet
        if (submitted_[i] == v) continue;
        submitted_[i] = v;
        png_.submit(i, frames_, picture, ps[i].width, ps[i].height);
    }
}

// Each placement is drawn at the largest size a page shows it at: a page
// showing it smaller scales the picture down, which stays sharp.
void Server::apply_sizes() {
    sizes_due_ = false;
    auto& ps = host_.placements();
    std::vector<std::pair<int, int>> want(ps.size(), {0, 0});
    double total = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        for (const auto& c : conns_)
            if (c->page && i < c->want.size()) {
                want[i].first = std::max(want[i].first, c->want[i].w);
                want[i].second = std::max(want[i].second, c->want[i].h);
            }
        total += double(want[i].first) * want[i].second;
    }
    const double f = total > kMaxServedPixels ? std::sqrt(kMaxServedPixels / total) : 1.0;
    for (size_t i = 0; i < ps.size(); ++i) {
        const auto [w, h] = want[i];
        if (w > 0 && h > 0)
            host_.resize(static_cast<int>(i), std::max(1, host::trunc_i32(w * f)), std::max(1, host::trunc_i32(h * f)));
    }
}

// A host pop-up window is open while any page has that pop-up open.
void Server::apply_popups() {
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        const Popup* p = popup_of(g);
        if (!p) continue;
        const uint32_t w = p->gate.popup_window;
        bool open = false;
        for (const auto& c : conns_)
            if (c->page && !c->dead) open = open || std::find(c->popups.begin(), c->popups.end(), w) != c->popups.end();
        host_.set_window(w, open);
    }
}

// A press on behalf of a page: a display click's pop-up toggle goes to
// that page alone, which opens or closes its own pop-up and says so.
void Server::press(Conn* c, int placement, int x, int y) {
    const std::map<uint32_t, bool> before = host_.windows();
    host_.click(placement, x, y);
    if (host_.windows() == before) return;
    for (const auto& [id, open] : host_.windows()) {
        const auto was = before.find(id);
        if (was != before.end() && was->second == open) continue;
        if (c && popup_by_window(id)) c->note(popup_message(id));
    }
    // Until the page answers, the windows stay as the pages have them.
    for (const auto& [id, open] : before) host_.set_window(id, open);
    apply_popups();
}

// Pictures the encoder finished become the placements' newest messages;
// a whole one makes those before it useless.
void Server::collect_pictures() {
    for (PngWorker::Done& d : png_.take()) {
        auto& kept = encoded_[d.slot];
        if (d.again) {
            snapshot_[d.slot] = {version_[d.slot], true, picture_message(d.slot, d.frame, 0, 0, d.width, d.height,
                                                                         d.parts.empty() ? "" : d.parts[0].png)};
            full_asked_[d.slot] = false;
            continue;
        }
        if (d.full) {
            kept.clear();
            full_asked_[d.slot] = false;
        }
        std::string message;
        for (const PngWorker::Part& part : d.parts)
            message += picture_message(d.slot, d.frame, part.x, part.y, d.width, d.height, part.png);
        kept.push_back({++version_[d.slot], d.full, std::move(message)});
        if (kept.size() > kKeptEncodings) kept.pop_front();
    }
}

void Server::publish_events() {
    for (const sim::Event& e : host_.events()) {
        if (!e.is_sound) continue;
        const std::string_view url = sound_path(e.sound);
        if (url.empty()) continue;
        note_all(sound_message(url, e.sound));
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
        if (c->page && !c->dead) c->note(frame);
}

size_t Server::pages() const {
    size_t n = 0;
    for (const auto& c : conns_) n += c->page ? 1 : 0;
    return n;
}

json Server::state() const {
    json j = sim::state_json(host_);
    j["frame"] = frames_;
    j["rate"] = options_.rate;
    j["pages"] = pages();
    for (const auto& f : feeds_) j[f->key()] = f->status();
    return j;
}

// The FlightGear link's state for the page's hello, "off" without one.
json Server::feed_state() const {
    for (const auto& f : feeds_)
        if (dynamic_cast<const FlightgearLink*>(f.get())) return f->status()["state"];
    return "off";
}

// --- connections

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

// Placement N's picture of the current frame for the browser tests'
// picture route: R, G, B, A bytes, its frame and size in the headers.
bool Server::test_picture(size_t n, std::string& body, std::string& headers) {
    const auto& ps = host_.placements();
    if (n >= ps.size()) return false;
    const int i = static_cast<int>(n);
    const std::vector<uint8_t>& argb = host_.picture(i);
    body.assign(argb.size(), '\0');
    for (size_t k = 0; k + 3 < argb.size(); k += 4) {
        uint32_t px;
        std::memcpy(&px, &argb[k], sizeof px);
        body[k] = static_cast<char>(px >> 16);
        body[k + 1] = static_cast<char>(px >> 8);
        body[k + 2] = static_cast<char>(px);
        body[k + 3] = static_cast<char>(0xFF);
    }
    headers = "X-Frame: " + std::to_string(frames_) + "\r\nX-Width: " + std::to_string(ps[i].width) +
              "\r\nX-Height: " + std::to_string(ps[i].height) + "\r\n";
    return true;
}

void Server::answer(Conn& c, const Request& q) {
    RouteContext ctx{loopback_, pages(),
                     [this]() -> const std::string& {
                         if (state_body_.empty()) state_body_ = state().dump() + "\n";
                         return state_body_;
                     },
                     &options_.pages};
    if (test_pictures_)
        ctx.test_picture = [this](size_t n, std::string& body, std::string& headers) {
            return test_picture(n, body, headers);
        };
    Routed r = route(q, ctx);
    c.out += r.response;
    if (!r.upgrade) return;
    c.page = true;
    state_body_.clear();
    // A modest kernel buffer: a slow page then skips stale pictures here
    // instead of receiving them seconds late from a deep queue.
    const int sndbuf = kPageSendBuffer;
    setsockopt(c.fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    c.sent.assign(host_.placements().size(), 0);
    c.want.assign(host_.placements().size(), {});
    c.notes.push_back(hello_message(host_, options_.rate, frames_, feed_state(), pages_json_));
    c.windows_due = true;
}

void Server::on_message(Conn& c, const std::string& text) {
    ClientMessage m;
    std::string error;
    if (!parse_client_message(text, host_, m, error)) {
        c.note(error_message(error));
        return;
    }
    switch (m.kind) {
        case ClientMessage::Down: {
            c.hold.active = false;
            state_body_.clear();
            const sim::MouseHit h = host_.hit(m.placement, m.x, m.y);
            press(&c, m.placement, m.x, m.y);
            // Pictures of later frames show the press: the page can time it.
            c.note(ack_message(frames_));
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
        case ClientMessage::Size:
            c.want[m.placement] = {m.x, m.y};
            sizes_due_ = true;
            break;
        case ClientMessage::Popups:
            c.popups = m.popups;
            apply_popups();
            state_body_.clear();
            break;
    }
}

void Server::fill(Conn& c) {
    if (!c.page || c.closing || c.pending() >= kLowWater) return;
    // Notes first: the hello that the window state applies to is one.
    for (const std::string& n : c.notes) c.out += n;
    c.notes.clear();
    if (c.windows_due) {
        c.out += windows_message(host_);
        c.windows_due = false;
    }
    // A page gets what brings its picture of each placement up to the
    // newest: the changes since the one it has, or the last whole picture
    // and the changes since. A page that skipped more than is kept waits
    // for a whole picture of its own (the snapshot) and the changes since. The round starts
    // where the last one stopped, so no placement starves.
    const size_t n = encoded_.size();
    const size_t start = c.next_placement;
    for (size_t k = 0; k < n && c.pending() < kLowWater; ++k) {
        const size_t i = (start + k) % n;
        const auto& kept = encoded_[i];
        if (c.sent[i] == version_[i] || kept.empty() || c.want[i].w == 0) continue;
        size_t from = kept.size();
        if (c.sent[i] > 0 && kept.front().version <= c.sent[i] + 1 && c.sent[i] < kept.back().version)
            from = static_cast<size_t>(c.sent[i] + 1 - kept.front().version);
        for (size_t e = kept.size(); e-- > 0 && (e >= from || from == kept.size());)
            if (kept[e].full && kept[e].version > c.sent[i]) {
                from = e;
                break;
            }
        const Encoded& snap = snapshot_[i];
        if (from == kept.size() && snap.version > c.sent[i] && snap.version + 1 >= kept.front().version) {
            c.out += snap.message;
            from = static_cast<size_t>(snap.version + 1 - kept.front().version);
        } else if (from == kept.size()) {
            if (!full_asked_[i]) png_.want_full(i);
            full_asked_[i] = true;
            continue;
        }
        for (size_t e = from; e < kept.size(); ++e) c.out += kept[e].message;
        c.sent[i] = version_[i];
        c.next_placement = i + 1;
    }
}

}  // namespace

int serve(const sim::Scenario& scenario, const ServeOptions& options) {
    if (!(options.rate >= 1 && options.rate <= 60)) throw std::invalid_argument("rate");
    // Pages size and place the gauges themselves; a scenario's own would be lost without a word.
    if (!scenario.placements.empty())
        throw sim::ScenarioError(scenario.file +
                                 ": placements: the live cockpit places every gauge once and draws it at the size "
                                 "each page shows it (remove \"placements\" to serve this scenario; render and "
                                 "run use them)");
    for (const auto& [id, open] : scenario.windows)
        if (open && popup_by_window(id))
            std::cerr << "cockpit: " << scenario.file << ": windows." << id
                      << ": pop-ups open on each page, not from the scenario; ignored\n";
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
