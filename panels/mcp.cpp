// MCP: the display control panel — its element chain, mouse areas,
// callback and header.
#include <initializer_list>

#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/elements.h"
#include "module/gauges.h"
#include "panels/mcp_controls.h"

namespace {

using namespace mcp;  // the lit buttons' rows

// The state below is file-local but listed in kPublished by address, so it has to keep static
// storage and its type. The mouse callbacks change it in place.
uint32_t mcp_show_vor1_needle = 0;
// Starts at 3, the last step of cycle4, so the first BRG2 press brings it to 0.
uint32_t mcp_show_vor2_needle = 3;
uint32_t mcp_map_escala = 20;
// Paired with mcp_map_escala: 20 x 0.0041 = 0.082, a product every range step keeps. Changing one
// starting value without the other shifts the scale at all ranges.
double mcp_escala_mapa = 0.0041;
uint32_t mcp_screen_mode = 0;
// Stays 0 until the first pre-draw sets it to 200.
uint32_t pfd_dh = 0;
int32_t pfd_baro_press = 0;

// press() marks a light, pre_update() advances them all with the simulator clock, and light_icon()
// reads the result from lit[].
module::PressLights<LIGHTS> lights;
int32_t first_draw = 0;

// Declared ahead because the chain's initializer needs their addresses, while light_icon itself
// needs root() and so the finished chain.
double HOST_CALL nav_source_icon(Element*);
double HOST_CALL light_icon(Element* element);

constexpr IconImage lamp(const LightRow& row) {
    return module::icon_cb(LAMP_PICTURE, 2, row.x, row.y, light_icon);
}

struct Chain {
    StaticImage day, lit;
    // The lamps must stand in Light order: light_icon turns a lamp's place in the chain straight
    // into an index of lights.lit.
    IconImage nav_source, lamps[LIGHTS];
} chain = {
    module::stat(5008, 0, 0),
    module::stat(5184, 0, 0),
    module::icon_cb(5205, 2, 158, 57, nav_source_icon),  // NAV SOURCE pointer
    {lamp(kLights[HPA_IN]), lamp(kLights[BRG1]), lamp(kLights[BRG2])},
};

// constinit makes a chain that can't be built at compile time an error, so the links are ready
// before any dynamic initialization runs.
constinit module::Links<CHAIN_LENGTH> links = module::Links<CHAIN_LENGTH>()
    .add(DAY, chain.day)
    .add(LIT, chain.lit)
    .add(NAV_SOURCE, chain.nav_source)
    .add(FIRST_LAMP_PICTURE, chain.lamps);

Element* root() { return &chain.day.header; }

const host::Published kPublished[] = {
    {&mcp_show_vor1_needle, "mcp_show_vor1_needle"},
    {&mcp_show_vor2_needle, "mcp_show_vor2_needle"},
    {&mcp_map_escala, "mcp_map_escala"},
    {&mcp_escala_mapa, "mcp_escala_mapa"},
    {&mcp_screen_mode, "mcp_screen_mode"},
    {&pfd_dh, "pfd_dh"},
    {&pfd_baro_press, "pfd_baro_press"},
};

// A button with a press light: its firm click, then its press time.
void press(Light light) {
    host::play_sound(host::SOUND_FIRM);
    lights.press(light);
}

// Steps 0, 1, 2, 3, 0 (a value past 3 also starts again at 0).
uint32_t cycle4(uint32_t v) { return v >= 3 ? 0 : v + 1; }

// Map ranges; the scale is halved or doubled with each step, never
// recomputed, so range x scale stays what it was.
constexpr uint32_t kRanges[] = {5, 10, 20, 40, 80, 160, 320};
constexpr int RANGES = sizeof kRanges / sizeof kRanges[0];

// Exact match only; -1 for a range outside the table, which both range callbacks test for before
// they index kRanges.
int range_index(uint32_t range) {
    for (int i = 0; i < RANGES; ++i)
        if (kRanges[i] == range) return i;
    return -1;
}

// --- mouse areas, in table order

template <Light L>
constexpr MouseRect light_area(MouseCallback cb) {
    const LightRow& row = kLights[L];
    return module::mouse_area(row.area_x, row.area_y, row.area_w, row.area_h, CURSOR_HAND, cb);
}

int32_t HOST_CALL on_dh_left(MouseEvent*, uint32_t) {
    // Widened to signed 64 bits so that the subtraction can't wrap: from 0 it gives -10, which the
    // lower limit turns into 100, where unsigned arithmetic would give a huge height.
    const int64_t v = static_cast<int64_t>(pfd_dh) - 10;
    pfd_dh = v < 100 ? 100 : static_cast<uint32_t>(v);
    return 0;
}

int32_t HOST_CALL on_dh_right(MouseEvent*, uint32_t) {
    // Steps of 10 up to 990: 980 goes to 990, and 990 gives 1000 and is held at 990.
    const int64_t v = static_cast<int64_t>(pfd_dh) + 10;
    pfd_dh = v > 990 ? 990 : static_cast<uint32_t>(v);
    return 0;
}

int32_t HOST_CALL on_hpa_in(MouseEvent*, uint32_t) {
    press(HPA_IN);
    // Any value but 0 goes back to 0, so the setting is 0 or 1 after a press.
    pfd_baro_press = pfd_baro_press == 0 ? 1 : 0;
    return 0;
}

int32_t HOST_CALL on_baro_left(MouseEvent*, uint32_t) {
    host::key_event(host::KEY_BARO_DOWN);
    return 0;
}

int32_t HOST_CALL on_baro_right(MouseEvent*, uint32_t) {
    host::key_event(host::KEY_BARO_UP);
    return 0;
}

int32_t HOST_CALL on_baro_push(MouseEvent*, uint32_t) {
    host::play_sound(host::SOUND_MUFFLED);
    host::key_event(host::KEY_BARO_STANDARD);
    return 0;
}

int32_t HOST_CALL on_nav_source(MouseEvent*, uint32_t) {
    host::play_sound(host::SOUND_MUFFLED);
    host::key_event(host::KEY_NAV_SOURCE_TOGGLE);
    return 0;
}

int32_t HOST_CALL on_brg1(MouseEvent*, uint32_t) {
    press(BRG1);
    mcp_show_vor1_needle = cycle4(mcp_show_vor1_needle);
    return 0;
}

int32_t HOST_CALL on_brg2(MouseEvent*, uint32_t) {
    press(BRG2);
    mcp_show_vor2_needle = cycle4(mcp_show_vor2_needle);
    return 0;
}

int32_t HOST_CALL on_format(MouseEvent*, uint32_t) {
    // Plays the firm click directly instead of through press(), since this button has no entry in
    // Light.
    host::play_sound(host::SOUND_FIRM);
    mcp_screen_mode = cycle4(mcp_screen_mode);
    return 0;
}

// A range outside the table, or at its end, stays as it is.
int32_t HOST_CALL on_range_smaller(MouseEvent*, uint32_t) {
    const int i = range_index(mcp_map_escala);
    // Index 0 is excluded too, so 5 stays 5 with its scale untouched. From 20, the range becomes
    // 10 and the scale 0.0082.
    if (i > 0) {
        mcp_map_escala = kRanges[i - 1];
        mcp_escala_mapa *= 2.0;
    }
    return 0;
}

int32_t HOST_CALL on_range_larger(MouseEvent*, uint32_t) {
    const int i = range_index(mcp_map_escala);
    // From 20, the range becomes 40 and the scale 0.00205; at 320, i + 1 is 7, equal to RANGES,
    // and nothing changes. Factors of two are exact in a double, so stepping back and forth adds
    // no rounding error.
    if (i >= 0 && i + 1 < RANGES) {
        mcp_map_escala = kRanges[i + 1];
        mcp_escala_mapa *= 0.5;
    }
    return 0;
}

void pre_update() {
    module::read_time_of_day();
    // Refreshed before the appearance switch and the icon callbacks: nav_source_icon reads
    // GPS_DRIVES_NAV and PANEL_POWER_OFF through sv_val and sv_vali without refreshing them
    // itself.
    for (uint32_t id : {host::GPS_DRIVES_NAV, host::PANEL_LIGHTS, host::PANEL_POWER_OFF})
        host::sv_refresh(id);
    module::switch_appearance(root());
    const double clock = host::sv_val(host::SIM_CLOCK_S);
    lights.update(clock);
}

void HOST_CALL mcp_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update();
            break;
        case PANEL_SERVICE_PRE_DRAW:
            // Overwrites whatever the DH areas set before the first draw; later draws leave the
            // value alone.
            if (module::first_time(first_draw)) pfd_dh = 200;
            break;
        default:
            // Every service but the two above goes to the shared handler along with the published
            // table.
            module::panel_service(service, kPublished);
            break;
    }
}

double HOST_CALL light_icon(Element* element) {
    const int light = module::picture_slot(root(), element, FIRST_LAMP_PICTURE, LIGHTS);
    // One callback serves all three lamps, telling them apart by chain position. A negative slot
    // shows picture 0 rather than indexing lit[] out of bounds.
    return light >= 0 ? lights.lit[light] : 0.0;
}

// The pointer has two pictures, radio and GPS; 848 is a flag, so any value
// but 0 turns it to GPS.
double HOST_CALL nav_source_icon(Element*) {
    // With the power-off variable at 1 the pointer shows its first picture, whatever the GPS flag
    // says.
    if (host::sv_vali(host::PANEL_POWER_OFF) == 1) return 0.0;
    return host::sv_val(host::GPS_DRIVES_NAV) != 0.0 ? 1.0 : 0.0;
}

// Lit buttons take their rectangles from kLights, so moving one means editing its row there. The
// other rectangles are written here and don't overlap: the format area covers y 76 to 82, and the
// range areas start at 83.
MouseRect mouse[] = {
    module::mouse_parent(),
    module::mouse_area(72, 135, 26, 31, CURSOR_DOWNARROW, on_dh_left, true),
    module::mouse_area(99, 135, 26, 31, CURSOR_UPARROW, on_dh_right, true),
    light_area<HPA_IN>(on_hpa_in),
    module::mouse_area(145, 129, 16, 36, CURSOR_DOWNARROW, on_baro_left),
    module::mouse_area(179, 129, 16, 36, CURSOR_UPARROW, on_baro_right),
    module::mouse_area(162, 129, 16, 36, CURSOR_HAND, on_baro_push),
    module::mouse_area(144, 47, 30, 32, CURSOR_HAND, on_nav_source),
    light_area<BRG1>(on_brg1),
    light_area<BRG2>(on_brg2),
    module::mouse_area(96, 76, 16, 7, CURSOR_HAND, on_format),
    module::mouse_area(96, 83, 7, 12, CURSOR_DOWNARROW, on_range_smaller, true),
    module::mouse_area(104, 83, 7, 12, CURSOR_UPARROW, on_range_larger, true),
    module::mouse_parent_end(),
    module::mouse_end(),
};

}  // namespace

GaugeHeader mcp_header = links.header(module::G_MCP, mouse, mcp_callback);
