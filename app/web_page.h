// The live page's messages: the placements the server runs and their
// pop-up copies, what the page sends (checked against the placements), and
// every message the server sends it, as WebSocket frames ready to go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "module/display.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace web {

// The placements the server runs: each gauge on the main panel ("dp" for
// the displays and the radio) and, for those four, a larger pop-up copy
// with the display's own parameter, so the view gating decides which of
// the two draws.
std::vector<sim::PlacementSetup> serve_placements();
inline constexpr double kPopupScale = 1.6;

// The gauges with a pop-up copy: the display's own view gate names the
// copy's window and parameter.
struct Popup {
    int gauge;
    module::ViewGate gate;
};
const Popup* popup_of(int gauge);
// Whether placement `p` is a pop-up copy (rather than the panel's own).
bool is_popup(const sim::Placement& p);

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

// The first message a page gets: rate, frame, feed state, panel size and
// every placement with its mouse areas and panel slot.
std::string hello_message(const sim::Host& host, double rate, uint64_t frame, const nlohmann::json& feed_state);
// Which windows are open.
std::string windows_message(const sim::Host& host);
// A picture: kind 1, placement, frame number (little-endian), PNG.
std::string picture_message(size_t placement, uint64_t frame, const std::string& png);
std::string sound_message(std::string_view url, const std::string& file);
// The answer to a press: later frames' pictures show it.
std::string ack_message(uint64_t frame);
std::string error_message(const std::string& error);

}  // namespace web
