/*
 * Holds a constant table of the variables that panels share with the displays and answers two
 * requests about it: find one row by name, or hand out the whole table. Both return pointers into
 * the table itself, so callers own nothing.
 */
#include "host/published.h"

#include <cstring>

namespace host {
namespace {

// The limits of the two map rows mirror each other, because scale times range stays at 0.082:
// range 320 is 16 times 20 and gives 0.0041 / 16, while range 5 is a quarter of 20 and gives 4 *
// 0.0041.
const PublishedInfo kPublished[] = {
    {"ap_activ_vnav", "AP", PubFormat::Int32, "1 VNAV selected, 0 not", 0, 1},
    {"ap_speed_mach", "AP", PubFormat::Int32, "0 speed target in knots, 1 Mach target", 0, 1},
    {"ap_show_hdg", "AP", PubFormat::Int32, "1 while the heading knob was used in the last 5 s", 0, 1},
    {"mcp_show_vor1_needle", "MCP", PubFormat::UInt32, "course pointer: 0 VOR 1, 1 ADF 1, 2 FMS 1, 3 none", 0, 3},
    {"mcp_show_vor2_needle", "MCP", PubFormat::UInt32, "second pointer: 0 VOR 2, 1 ADF 2, 2 FMS 1, 3 none", 0, 3},
    {"mcp_map_escala", "MCP", PubFormat::UInt32, "map range, nautical miles: 5 to 320", 5, 320},
    {"mcp_escala_mapa", "MCP", PubFormat::Double, "map scale belonging to the range (0.0041 at 20)", 0.0041 / 16, 4 * 0.0041},
    {"mcp_screen_mode", "MCP", PubFormat::UInt32, "navigation format: 0 rose, 1 arc, 2 map, 3 plan", 0, 3},
    {"pfd_dh", "MCP", PubFormat::UInt32, "decision height, feet", 100, 990},
    {"pfd_baro_press", "MCP", PubFormat::Int32, "baro units: 0 inches, 1 hectopascals", 0, 1},
    {"eic_modo", "EIC_SEL", PubFormat::UInt32, "EICAS page 0 to 8", 0, 8},
};

}  // namespace

const PublishedInfo* published_info(const char* name) {
    // strcmp needs a real string, so null is answered here like an unknown name.
    if (!name) return nullptr;
    for (const auto& p : kPublished)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

const PublishedInfo* published_catalogue(size_t* count) {
    *count = sizeof kPublished / sizeof kPublished[0];
    return kPublished;
}

}  // namespace host
