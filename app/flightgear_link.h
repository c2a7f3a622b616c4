// The live FlightGear link of `cockpit serve`: FlightGear's generic-protocol
// lines arrive over UDP and feed the sim variables; the panels' changes go
// back one property at a time to FlightGear's property server (its
// --telnet port, over TCP), so that a click sets only what it stands for.
// Runs on the server's one thread as one of its feeds.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The Windows build reads only the options from here: the link itself is
// Linux-only, as `serve` is.
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <nlohmann/json.hpp>

#include "app/web_feed.h"
#include "sim/flightgear.h"
#include "sim/host.h"
#include "sim/limits.h"

namespace web {

struct Endpoint {
    std::string address;
    int port = 0;
};

// "[ADDR:]PORT" (ADDR a name or an IPv4 address, or [IPv6]); `fallback`
// fills what is not given. Throws std::invalid_argument saying why.
Endpoint parse_endpoint(const std::string& text, const Endpoint& fallback);

struct FlightgearOptions {
    Endpoint listen{"127.0.0.1", 5500};
    Endpoint send{"127.0.0.1", 5501};  // FlightGear's property server (TCP)
    std::string record;  // file for every line taken ("" none)
    size_t record_limit = sim::limits::kMaxFlightgearRecord;  // bytes; then recording stops, and says so
    // Variables FlightGear does not give keep the scenario's values instead
    // of being absent (for demonstrations).
    bool keep_scenario = false;
};

#ifndef _WIN32
class FlightgearLink final : public Feed {
public:
    using Clock = std::chrono::steady_clock;

    // Binds and installs its hooks into `host`; throws StartError when it
    // cannot listen or resolve the property server, sim::OutputError when it cannot open the
    // record file.
    FlightgearLink(sim::Host& host, const FlightgearOptions& options);
    ~FlightgearLink();
    FlightgearLink(const FlightgearLink&) = delete;
    FlightgearLink& operator=(const FlightgearLink&) = delete;

    const char* key() const override { return "flightgear"; }
    // -1 once the frame's budget is spent: what waits is read next frame.
    int fd() const override;
    std::string describe() const override;
    // Reads the datagrams waiting, within the frame's budget of lines and
    // bytes (sim/limits.h); the lines of a datagram past it are dropped and
    // counted.
    void receive() override;
    // Sends the panels' changes, when there are any, one set per property.
    void flush() override;

    enum class State { Off, Receiving, Stale };
    State state() const;
    nlohmann::json status() const override;
    // The page's note of the link state, when it is due (once a second, or
    // at a change of state); empty otherwise.
    std::string note_due() override;

private:
    void on_line(std::string_view line, Clock::time_point now);
    void record(std::string_view line);
    void stop_recording(const std::string& why);
    bool spent() const;
    void on_key(uint32_t id);
    void queue(const std::string& node, const std::string& value);
    // The variables still held against FlightGear's lines at `now`.
    std::set<uint32_t> held(Clock::time_point now);
    bool accepted(const void* addr) const;
    // FlightGear's values, and the absent forms of what it does not give.
    void write(sim::Host& host, Clock::time_point now);
    // The property server's connection: opened, or being opened, when due.
    bool connected(Clock::time_point now);
    void disconnect(const std::string& why);

    sim::Host& host_;
    std::function<void(sim::Host&, double)> timeline_;  // the frame hook before ours, given back at the end
    std::function<void(sim::Host&, uint32_t, uint32_t)> keys_before_;  // the key hook before ours, likewise
    FlightgearOptions options_;
    int fd_ = -1;
    int bound_port_ = 0;
    sockaddr_storage props_addr_{};
    unsigned props_len_ = 0;
    int props_fd_ = -1;
    bool props_open_ = false;  // connected, not only connecting
    Clock::time_point next_connect_{};
    std::string out_;  // commands not yet written to the property server
    sim::flightgear::Profile profile_;
    std::ofstream record_;
    // The newest value of each variable FlightGear gives, written again
    // before every frame (after a scenario's timeline).
    // Absent are the flight-state variables it does not.
    std::map<uint32_t, sim::flightgear::Value> latest_;
    // The autopilot's locks as FlightGear last gave them, or as the panel
    // last set them while FlightGear has not heard yet.
    sim::flightgear::Locks locks_;
    Clock::time_point locks_held_{};
    // Variables the panels changed: not taken from FlightGear until it has
    // had time to hear of the change.
    std::map<uint32_t, Clock::time_point> held_;
    // Properties to set, in the order of the changes, one value each.
    std::vector<std::pair<std::string, std::string>> pending_;
    std::deque<Clock::time_point> recent_;  // packets of the last second
    Clock::time_point last_packet_{};
    bool any_packet_ = false;
    uint64_t packets_ = 0, dropped_ = 0, bad_values_ = 0, sent_ = 0, send_errors_ = 0, ignored_ = 0, not_sent_ = 0;
    // What this frame has read so far, and the lines left unread for it.
    size_t frame_lines_ = 0, frame_bytes_ = 0;
    uint64_t over_budget_ = 0;
    uint64_t overflow_ = 0;  // datagrams the system dropped while they waited
    uint64_t record_bytes_ = 0, record_lines_ = 0;
    std::string record_stopped_;  // why the record stopped ("" still recording)
    std::map<std::string, uint64_t> bad_by_property_;
    std::string last_error_;
    State noted_state_ = State::Off;
    Clock::time_point noted_at_{};
    bool noted_ = false;
};
#endif

}  // namespace web
