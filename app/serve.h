// `cockpit serve`: runs the frame loop live and serves the whole cockpit as
// one web page that a person flies with the mouse. One thread: the frame
// loop and every socket share a poll() loop, so the module is only ever
// called from here, and no socket can hold up a frame; only the PNG
// encoding of the pictures runs on a worker thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flightgear_link.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace web {

struct ServeOptions {
    std::string address = "127.0.0.1";
    int port = 8018;
    double rate = 18;  // frames per second
    std::optional<FlightgearOptions> flightgear;  // the live FlightGear link, when wanted
};

// Runs until SIGINT or SIGTERM; prints the address to open on start.
// Throws std::runtime_error when it cannot listen.
int serve(const sim::Scenario& scenario, const ServeOptions& options);

// The placements the server runs: each gauge on the main panel ("dp" for
// the displays and the radio) and, for those four, a larger pop-up copy
// with the display's own parameter, so the view gating decides which of
// the two draws.
std::vector<sim::PlacementSetup> serve_placements();
inline constexpr double kPopupScale = 1.6;

// What the page sends: a press at a gauge point (design pixels), the end of
// a press, and the keep-alive of a press that is still held.
struct ClientMessage {
    enum Kind { Down, Up, Held } kind = Up;
    int placement = -1;
    int x = 0, y = 0;
};

// Parses and checks a page message against the host's placements. False,
// with `error` saying why, for anything malformed or out of range.
bool parse_client_message(std::string_view text, const sim::Host& host, ClientMessage& out, std::string& error);

// Whether a Host header names this machine's loopback interface (the only
// names a server listening there answers, which keeps other sites' pages
// from reaching it through a rebound name).
bool loopback_host(std::string_view host_header);

}  // namespace web
