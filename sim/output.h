// What a run writes: PNG pictures, the panel layout, the recorded drawing
// operations, key events and sounds, and the final state. Files are written
// whole: to a temporary name first, then renamed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/host.h"

namespace sim {

// Where each gauge's first placement sits in the panel picture, in design
// pixels (the PNG panel and the live page share it).
struct PanelSlot {
    int gauge;
    int x, y;
};
extern const PanelSlot kPanelLayout[7];
inline constexpr int PANEL_WIDTH = 896, PANEL_HEIGHT = 801;

// An output that cannot be made or written; the message names the file.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest picture side the image library makes.
inline constexpr int kMaxPictureSide = 32767;

// Throws OutputError naming the path on failure.
void write_file(const std::string& path, const std::string& bytes);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> placement_png(const Placement& p);
// All gauges' first placements laid out as one panel.
std::vector<uint8_t> panel_png(const Host& host);

nlohmann::json ops_json(const Host& host, int placement);
nlohmann::json events_json(const Host& host);
nlohmann::json state_json(const Host& host);

}  // namespace sim
