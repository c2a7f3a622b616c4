// What the live cockpit server serves besides its state: the page, its
// script and style, built into the binary, and the two click sounds, made
// by our own code. Requests can reach nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

struct Asset {
    std::string_view path;  // request path, e.g. "/app.js"
    std::string_view type;  // Content-Type
    std::string_view body;
};

// The asset served at exactly `path`, or null.
const Asset* find_asset(std::string_view path);

// The page's sound asset for a sound file the module asks to play, or "".
std::string_view sound_path(std::string_view module_file);

// A short click as a mono 16-bit WAV: firm (a bright tick) or muffled (a
// dull thump). Deterministic: the same bytes every time.
std::string click_wav(bool firm);

}  // namespace web
