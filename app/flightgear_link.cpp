#include "app/flightgear_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "app/start_error.h"
#include "sim/output.h"
#include "sim/text.h"

namespace web {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto kStaleAfter = 1s;       // no packet for this long: the displays hold their last values
constexpr auto kHoldChange = 1s;       // a panel change stands against FlightGear's older lines this long
constexpr auto kNoteEvery = 1s;
constexpr auto kReconnectEvery = 1s;   // FlightGear's property server not there: try again this often
constexpr size_t kMaxUnsent = 65536;   // commands FlightGear does not take in: dropped beyond this
constexpr size_t kMaxDatagram = 65536;
constexpr int kMaxDatagramsPerCall = 256;  // then back to the loop: a flood cannot stall the frames

bool loopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr) >> 24) == 127;
    if (sa->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
    return false;
}

addrinfo* resolve(const Endpoint& e, bool passive, const char* what, int type = SOCK_DGRAM) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(e.port);
    if (const int rc = getaddrinfo(e.address.c_str(), service.c_str(), &hints, &res); rc != 0)
        throw StartError(std::string(what) + " " + e.address + ": " + gai_strerror(rc));
    return res;
}

bool same_host(const sockaddr* a, const sockaddr* b) {
    if (a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

const char* state_name(FlightgearLink::State s) {
    switch (s) {
        case FlightgearLink::State::Receiving:
            return "receiving";
        case FlightgearLink::State::Stale:
            return "stale";
        default:
            return "off";
    }
}

}  // namespace

Endpoint parse_endpoint(const std::string& text, const Endpoint& fallback) {
    Endpoint e = fallback;
    if (text.empty()) return e;
    std::string port = text;
    const size_t colon = text.rfind(':');
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw std::invalid_argument("expected [ADDR]:PORT, got \"" + text + "\"");
        e.address = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else if (colon != std::string::npos) {
        e.address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (e.address.empty() || e.address.size() > 255)
            throw std::invalid_argument("expected ADDR:PORT, got \"" + text + "\"");
    }
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535)
        throw std::invalid_argument("expected a port from 0 to 65535, got \"" + port + "\"");
    e.port = std::stoi(port);
    return e;
}

FlightgearLink::FlightgearLink(sim::Host& host, const FlightgearOptions& options) : host_(host), options_(options) {
    addrinfo* res = resolve(options.listen, true, "--flightgear");
    std::string error = "no address";
    for (addrinfo* ai = res; ai && fd_ < 0; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            error = std::strerror(errno);
            close(fd);
            continue;
        }
        fd_ = fd;
    }
    freeaddrinfo(res);
    if (fd_ >= 0) {
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &one, sizeof one);  // the system's drops, for /state
    }
    if (fd_ < 0)
        throw StartError("--flightgear: cannot listen on " + options.listen.address + " port " +
                                 std::to_string(options.listen.port) + ": " + error);
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
    bound_port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);

    // The property server is resolved once: connecting again after
    // FlightGear restarts must not wait on a name lookup.
    res = resolve(options.send, false, "--flightgear-send", SOCK_STREAM);
    if (res && res->ai_addrlen <= sizeof props_addr_) {
        std::memcpy(&props_addr_, res->ai_addr, res->ai_addrlen);
        props_len_ = static_cast<unsigned>(res->ai_addrlen);
    }
    freeaddrinfo(res);
    if (!props_len_) {
        close(fd_);
        throw StartError("--flightgear-send: no address for " + options.send.address);
    }
    if (!options.record.empty()) {
        record_.open(options.record, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!record_) {
            close(fd_);
            throw sim::OutputError("--flightgear-record " + options.record + ": cannot write the FlightGear record: " +
                                   std::strerror(errno));
        }
    }

    // FlightGear's values go in after a scenario's timeline, so the flight
    // wins over the recorded one wherever FlightGear gives a value.
    timeline_ = host_.frame_hook();
    profile_ = sim::flightgear::profile_of(host_);
    host_.set_frame_hook([this](sim::Host& h, double dt) {
        if (timeline_) timeline_(h, dt);
        write(h, Clock::now());
        frame_lines_ = frame_bytes_ = 0;  // a new frame, a new budget
    });
    // Chained, as the frame hook is: whoever hooked the keys before still hears them.
    keys_before_ = host_.key_hook();
    host_.set_key_hook([this](sim::Host& h, uint32_t id, uint32_t value) {
        if (keys_before_) keys_before_(h, id, value);
        on_key(id);
    });
}

FlightgearLink::~FlightgearLink() {
    host_.set_key_hook(keys_before_);
    host_.set_frame_hook(timeline_);
    if (fd_ >= 0) close(fd_);
    if (props_fd_ >= 0) close(props_fd_);
}

std::string FlightgearLink::describe() const {
    return "FlightGear link: receiving on " + options_.listen.address + " port " + std::to_string(bound_port_) +
           " (UDP), setting properties through " + options_.send.address + " port " +
           std::to_string(options_.send.port) + " (FlightGear's --telnet, TCP)" +
           (options_.record.empty() ? ""
                                    : ", recording to " + options_.record + " (at most " +
                                          std::to_string(options_.record_limit) + " bytes)");
}

// Only FlightGear's machine may fly the cockpit: on a loopback socket that
// is this machine; otherwise the machine the changes are sent to.
bool FlightgearLink::accepted(const void* addr) const {
    const auto* from = static_cast<const sockaddr*>(addr);
    if (loopback(from)) return true;
    return same_host(from, reinterpret_cast<const sockaddr*>(&props_addr_));
}

bool FlightgearLink::spent() const {
    return frame_lines_ >= sim::limits::kFlightgearLinesPerFrame ||
           frame_bytes_ >= sim::limits::kFlightgearBytesPerFrame;
}

int FlightgearLink::fd() const { return spent() ? -1 : fd_; }

void FlightgearLink::receive() {
    static char buf[kMaxDatagram];
    const auto now = Clock::now();
    for (int i = 0; i < kMaxDatagramsPerCall && !spent(); ++i) {
        sockaddr_storage from{};
        iovec iov{buf, sizeof buf};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd_, &msg, MSG_DONTWAIT);
        if (n < 0) return;  // nothing more (or an error the next datagram clears)
        // The system's count of datagrams it dropped, the queue being full.
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                uint32_t drops = 0;
                std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
                overflow_ = std::max<uint64_t>(overflow_, drops);
            }
        if (!accepted(&from)) {
            ++ignored_;
            continue;
        }
        std::string_view text(buf, static_cast<size_t>(n));
        // One line per datagram as FlightGear sends them; more are read in
        // turn, within the frame's budget: packed datagrams cannot stall
        // the frames. Once it is spent the datagrams wait in the socket for
        // the next frame; those of this one past it are dropped.
        while (!text.empty()) {
            if (spent()) {
                over_budget_ += static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')) +
                                (text.back() != '\n' ? 1 : 0);
                break;
            }
            const size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            ++frame_lines_;
            frame_bytes_ += line.size() + 1;
            on_line(line, now);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
}

void FlightgearLink::on_line(std::string_view line, Clock::time_point now) {
    namespace fg = sim::flightgear;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    fg::Reading r = fg::read_line(line, profile_);
    if (!r.parsed) {
        ++dropped_;
        last_error_ = r.error;
        return;
    }
    // The first line, or the first after a silence (FlightGear restarted):
    // FlightGear's selections stand, whatever the cockpit held before, and
    // nothing the panels changed meanwhile goes out.
    const bool fresh = state() != State::Receiving;
    if (fresh) {
        held_.clear();
        locks_held_ = {};
        not_sent_ += pending_.size();
        pending_.clear();
    }
    ++packets_;
    any_packet_ = true;
    last_packet_ = now;
    recent_.push_back(now);
    while (!recent_.empty() && now - recent_.front() > 1s) recent_.pop_front();
    for (const auto& p : r.problems) {
        ++bad_values_;
        ++bad_by_property_[fg::columns()[p.column]];
        last_error_ = fg::columns()[p.column] + ": " + p.what;
    }
    if (fresh || now >= locks_held_) locks_ = fg::locks_of(r, locks_);
    const std::set<uint32_t> skip = held(now);
    for (auto& [var, v] : r.values)
        if (!skip.count(var)) latest_[var] = v;
    // What the line leaves empty is absent; a malformed field keeps its last value.
    for (uint32_t var : fg::absent_vars(r))
        if (!skip.count(var)) latest_.erase(var);
    write(host_, now);
    record(line);
}

// Whole lines only, up to the record's limit; then it stops and says so.
void FlightgearLink::record(std::string_view line) {
    if (!record_.is_open()) return;
    if (record_bytes_ + line.size() + 1 > options_.record_limit)
        return stop_recording("reached its limit of " + std::to_string(options_.record_limit) + " bytes");
    record_ << line << '\n';
    record_.flush();
    if (!record_) return stop_recording(std::string("cannot write: ") + std::strerror(errno));
    record_bytes_ += line.size() + 1;
    ++record_lines_;
}

void FlightgearLink::stop_recording(const std::string& why) {
    record_.close();
    record_stopped_ = why;
    std::cerr << "cockpit: --flightgear-record " << options_.record << ": " << why << "; recording stopped after "
              << record_lines_ << " lines" << std::endl;
}

void FlightgearLink::write(sim::Host& host, Clock::time_point now) {
    namespace fg = sim::flightgear;
    if (!any_packet_) return;
    const std::set<uint32_t> skip = held(now);
    fg::apply(host, latest_, skip);
    if (options_.keep_scenario) return;
    std::map<uint32_t, fg::Value> absent;
    size_t count = 0;
    const fg::VarClass* classes = fg::classes(&count);
    for (size_t i = 0; i < count; ++i)
        if (classes[i].kind == fg::Kind::FlightState && !latest_.count(classes[i].var) && !skip.count(classes[i].var))
            absent[classes[i].var] = fg::absent_value(classes[i].var, host);
    fg::apply(host, absent);
}

std::set<uint32_t> FlightgearLink::held(Clock::time_point now) {
    std::set<uint32_t> out;
    for (auto it = held_.begin(); it != held_.end();)
        if (it->second <= now) {
            it = held_.erase(it);
        } else {
            out.insert(it->first);
            ++it;
        }
    return out;
}

void FlightgearLink::queue(const std::string& node, const std::string& value) {
    for (auto& p : pending_)
        if (p.first == node) return void(p.second = value);
    pending_.emplace_back(node, value);
}

void FlightgearLink::on_key(uint32_t id) {
    namespace fg = sim::flightgear;
    const auto now = Clock::now();
    // Selections come from FlightGear first: while it is not heard, nothing
    // goes out, and its next lines put its own values back.
    const bool live = state() == State::Receiving;
    const auto until = now + kHoldChange;
    auto hold = [&](uint32_t var, const fg::Value& v) {
        held_[var] = until;
        latest_[var] = v;  // the change stands when FlightGear is silent, too
    };
    if (fg::is_mode_key(id)) {
        if (!live) return void(++not_sent_);
        const fg::Locks next = fg::next_locks(id, locks_);
        if (next.heading != locks_.heading) queue(fg::kHeadingLock, next.heading);
        if (next.altitude != locks_.altitude) queue(fg::kAltitudeLock, next.altitude);
        if (next.speed != locks_.speed) queue(fg::kSpeedLock, next.speed);
        locks_ = next;
        locks_held_ = until;
        // The lamps show the new set at once, not the stand-in's toggle.
        const auto lamps = fg::lock_values(next);
        fg::apply(host_, lamps);
        for (const auto& [var, v] : lamps) hold(var, v);
        return;
    }
    const auto sets = fg::sets_for_key(host_, id);
    if (sets.empty()) return;
    if (!live) return void(++not_sent_);
    for (const auto& [node, value] : sets) queue(node, value);
    for (uint32_t var : fg::sent_vars_of_key(id)) {
        fg::Value v;
        v.number = host_.real(var);
        hold(var, v);
    }
}

void FlightgearLink::disconnect(const std::string& why) {
    if (props_fd_ >= 0) close(props_fd_);
    props_fd_ = -1;
    props_open_ = false;
    if (out_.find("set ") != std::string::npos) ++send_errors_;  // changes lost with the connection
    out_.clear();
    last_error_ = "FlightGear's property server " + options_.send.address + ":" + std::to_string(options_.send.port) +
                  ": " + why;
}

bool FlightgearLink::connected(Clock::time_point now) {
    if (props_fd_ < 0) {
        if (now < next_connect_) return false;
        next_connect_ = now + kReconnectEvery;
        const int fd = socket(props_addr_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&props_addr_), props_len_) != 0 && errno != EINPROGRESS) {
            close(fd);
            return false;
        }
        props_fd_ = fd;
        // Raw mode: no prompts, and a set answers nothing.
        out_ = "data\r\n" + out_;
    }
    if (!props_open_) {
        pollfd p{props_fd_, POLLOUT, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(props_fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            disconnect(std::strerror(err));
            return false;
        }
        props_open_ = true;
        if (last_error_.rfind("FlightGear's property server", 0) == 0) last_error_.clear();
    }
    // Whatever it says is no answer we wait for; an end means it went away.
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(props_fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            disconnect(n == 0 ? "closed" : std::strerror(errno));
            return false;
        }
        break;
    }
    return true;
}

void FlightgearLink::flush() {
    const auto now = Clock::now();
    for (const auto& [node, value] : pending_) {
        out_ += sim::flightgear::set_command(node, value);
        ++sent_;
    }
    pending_.clear();
    if (out_.size() > kMaxUnsent) {
        ++send_errors_;
        out_.clear();
    }
    // Connected ahead of the first click while FlightGear is heard, so that
    // it goes out at once; no connection without FlightGear.
    if (out_.empty() && props_fd_ < 0 && state() != State::Receiving) return;
    if (!connected(now) || out_.empty()) return;
    const ssize_t n = send(props_fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0)
        out_.erase(0, static_cast<size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        disconnect(std::strerror(errno));
}

FlightgearLink::State FlightgearLink::state() const {
    if (!any_packet_) return State::Off;
    return Clock::now() - last_packet_ > kStaleAfter ? State::Stale : State::Receiving;
}

json FlightgearLink::status() const {
    const auto now = Clock::now();
    size_t rate = 0;
    for (const auto& t : recent_) rate += now - t <= 1s ? 1 : 0;
    json j = {{"state", state_name(state())},
              {"rate", rate},
              {"packets", packets_},
              {"dropped", dropped_},
              {"bad_values", bad_values_},
              {"bad_by_property", bad_by_property_},
              {"ignored", ignored_},
              {"over_budget", over_budget_},
              {"overflow", overflow_},
              {"sent", sent_},
              {"send_errors", send_errors_},
              {"not_sent", not_sent_},
              {"listen", options_.listen.address + ":" + std::to_string(bound_port_)},
              {"send", options_.send.address + ":" + std::to_string(options_.send.port)}};
    if (!last_error_.empty()) j["last_error"] = last_error_;
    if (!options_.record.empty()) {
        j["record"] = {{"file", sim::valid_utf8(options_.record)}, {"lines", record_lines_}, {"bytes", record_bytes_},
                       {"limit", options_.record_limit}};
        if (!record_stopped_.empty()) j["record"]["stopped"] = record_stopped_;
    }
    return j;
}

std::string FlightgearLink::note_due() {
    const auto now = Clock::now();
    const State s = state();
    if (noted_ && s == noted_state_ && now - noted_at_ < kNoteEvery) return "";
    noted_ = true;
    noted_state_ = s;
    noted_at_ = now;
    const json st = status();
    return json{{"type", "flightgear"}, {"state", st["state"]}, {"rate", st["rate"]}}.dump();
}

}  // namespace web
