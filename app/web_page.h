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

// The placements the server runs: each gauge once, with a parameter no
// view gate tests, so every copy on every page draws. A pop-up is the
// page's own: a larger view of the same placement, which the page opens
// when a display click would open the host's pop-up window.
std::vector<sim::PlacementSetup> serve_placements();

// The gauges with a pop-up: the display's own view gate names its window.
struct Popup {
    int gauge;
    module::ViewGate gate;
};
const Popup* popup_of(int gauge);
const Popup* popup_by_window(uint32_t window);

// The largest picture side a page may ask for, in pixels, and the most
// pixels all placements together are drawn at (sizes beyond are scaled
// down alike): a 4K screen of gauges fits.
inline constexpr int kMaxPictureSide = 2048;
inline constexpr int64_t kMaxServedPixels = 12'000'000;
// At most this many pop-ups are open on one page (one per display).
inline constexpr size_t kMaxPopups = 4;

// What the page sends: a press at a gauge point (design pixels), the end of
// a press, the keep-alive of a press that is still held, the pixel size at
// which it shows a placement (0 x 0: not shown), and which pop-up windows
// it has open.
struct ClientMessage {
    enum Kind { Down, Up, Held, Size, Popups } kind = Up;
    int placement = -1;
    int x = 0, y = 0;          // Down: the point; Size: width and height
    std::vector<uint32_t> popups;  // Popups: the windows open on the page
};

// Parses and checks a page message against the host's placements. False,
// with `error` saying why, for anything malformed or out of range.
bool parse_client_message(std::string_view text, const sim::Host& host, ClientMessage& out, std::string& error);

// The first message a page gets: rate, frame, feed state, panel size, the
// largest picture side, and every placement with its mouse areas, panel
// slot, pop-up window and screens (the drawn areas, in design pixels).
// `pages` are the layout file's pages by name (an object, maybe empty).
std::string hello_message(const sim::Host& host, double rate, uint64_t frame, const nlohmann::json& feed_state,
                          const nlohmann::json& pages = nlohmann::json::object());
// Which windows are open.
std::string windows_message(const sim::Host& host);
// A display click on this page would have opened or closed `window`.
std::string popup_message(uint32_t window);
// Sent every second: the page knows the server and its frames are alive.
std::string tick_message(uint64_t frame);
// A picture: kind 1, placement, frame number (32 bits), where the PNG goes
// (x, y) in a picture of width x height (16 bits each), all little-endian,
// then the PNG. A PNG of the whole size replaces the page's picture; a
// smaller one is laid over it.
std::string picture_message(size_t placement, uint64_t frame, int x, int y, int width, int height,
                            const std::string& png);
std::string sound_message(std::string_view url, const std::string& file);
// The answer to a press: later frames' pictures show it.
std::string ack_message(uint64_t frame);
std::string error_message(const std::string& error);

}  // namespace web
