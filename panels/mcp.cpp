// MCP: the display control panel.
#include <initializer_list>

#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/gauges.h"

namespace {

using module::G_MCP;

enum Light { HPA_IN, BRG1, BRG2, LIGHTS };

uint32_t mcp_show_vor1_needle = 0;
uint32_t mcp_show_vor2_needle = 3;
uint32_t mcp_map_escala = 20;
double mcp_escala_mapa = 0.0041;
uint32_t mcp_screen_mode = 0;
uint32_t pfd_dh = 0;
int32_t pfd_baro_press = 0;

float press_time[LIGHTS] = {};
float press_lit[LIGHTS] = {};
int32_t first_draw = 0;

Element* root() { return module::chain_root(G_MCP); }

struct Published {
    void* storage;
    const char* name;
};
// Registered and withdrawn in this order.
const Published kPublished[] = {
    {&mcp_show_vor1_needle, "mcp_show_vor1_needle"}, {&mcp_show_vor2_needle, "mcp_show_vor2_needle"},
    {&mcp_map_escala, "mcp_map_escala"},             {&mcp_escala_mapa, "mcp_escala_mapa"},
    {&mcp_screen_mode, "mcp_screen_mode"},           {&pfd_dh, "pfd_dh"},
    {&pfd_baro_press, "pfd_baro_press"},
};

void pre_update() {
    module::read_time_of_day();
    for (uint32_t id : {848u, 10u, 279u}) host::sv_refresh(id);
    module::switch_appearance(root());
    const double clock = host::sv_val(604);
    for (int i = 0; i < LIGHTS; ++i) press_lit[i] = module::press_light(press_time[i], clock);
}

}  // namespace

extern "C" {

void mcp_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INSTALL:
            for (const auto& p : kPublished) host::publish(p.storage, p.name);
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update();
            break;
        case PANEL_SERVICE_PRE_DRAW:
            if (!first_draw) {
                pfd_dh = 200;
                first_draw = 1;
            }
            break;
        case PANEL_SERVICE_PRE_KILL:
            for (const auto& p : kPublished) host::unpublish(p.name);
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            module::write_back_time_of_day();
            break;
        default:
            break;
    }
}

double mcp_light_icon(Element* element) {
    const int i = module::chain_index(root(), element);
    return (i >= 3 && i <= 5) ? press_lit[i - 3] : 0.0;
}

double mcp_nav_source_icon(Element*) {
    if (host::sv_vali(279) == 1) return 0.0;
    return host::sv_val(848);
}

MouseRect mcp_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
