// The layout file of `cockpit serve --layout FILE`: the pages a home
// cockpit wants, each at its own address /p/NAME, and where to listen.
//   {"host": "127.0.0.1", "port": 8018,
//    "pages": {"left": {"show": "PFD"},
//              "centre": {"show": "panel", "scale": 1.25,
//                         "popups": {"RADIO": {"open": true, "x": 1130, "y": 0, "width": 300}}}}}
// "show" is a gauge name or "panel"; "scale" shows it at that multiple of
// its design size instead of filling the window; "popups" (panel pages)
// are where each pop-up opens until the browser remembers the user's own.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace web {

struct Layout {
    std::optional<std::string> host;
    std::optional<int> port;
    // By name: what the page is told (show, scale, popups), checked.
    std::map<std::string, nlohmann::json> pages;
};

// Throws sim::ScenarioError naming file, field and value.
Layout parse_layout(const std::string& text, const std::string& file);
Layout load_layout(const std::string& path);

}  // namespace web
