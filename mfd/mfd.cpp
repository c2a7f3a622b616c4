// MFD: the navigation display frame — services, view gating and the canvas
// cycle.
#include "draw/draw.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/display.h"
#include "module/gauges.h"

namespace {

using module::G_MFD;

module::GraphicsLib lib;
ModuleVar screen_mode_var = {};
ModuleVar vor1_needle_var = {};
ModuleVar vor2_needle_var = {};
ModuleVar map_escala_var = {};
ModuleVar escala_mapa_var = {};
ModuleVar show_hdg_var = {};

constexpr const char* kServNames[] = {
    "serv_dist_total",     "serv_dist_next",       "serv_ETA_WPTH",        "serv_ETA_WPTMIN",
    "serv_ETA_WPTAFTERH",  "serv_ETA_WPTAFTERMIN", "serv_ETA_WPTDESTH",    "serv_ETA_WPTDESTMIN",
    "serv_ETE_WPTH",       "serv_ETE_WPTMIN",      "serv_ETE_WPTAFTERH",   "serv_ETE_WPTAFTERMIN",
    "serv_ETE_WPTDESTH",   "serv_ETE_WPTDESTMIN",  "serv_RESTANTE_DESTWPT",
};

Element* root() { return module::chain_root(G_MFD); }

void pre_draw(GaugeHeader* gauge) {
    if (module::view_gated(gauge, module::GATE_MFD)) return;
    module::CanvasFrame f;
    if (!module::canvas_begin(root(), 1, module::INV_274, module::INV_324, f)) return;
    draw::Graphics g(f.dc);
    g.SetSmoothingMode(draw::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    g.Clear(0xFF020202);
    module::canvas_end(f);
}

int32_t mfd_click(MousePoint*, uint32_t) {
    host::key_event(host::KEY_TOGGLE_POPUP, 310);
    return 0;
}

}  // namespace

extern "C" {

void mfd_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            host::bind(screen_mode_var, "mcp_screen_mode");
            host::bind(vor1_needle_var, "mcp_show_vor1_needle");
            host::bind(vor2_needle_var, "mcp_show_vor2_needle");
            host::bind(map_escala_var, "mcp_map_escala");
            host::bind(escala_mapa_var, "mcp_escala_mapa");
            host::bind(show_hdg_var, "ap_show_hdg");
            for (const char* name : kServNames) host::named_register(name);
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            if (module::view_gated(gauge, module::GATE_MFD)) break;
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            module::graphics_start(lib);
            break;
        case PANEL_SERVICE_DISCONNECT:
            module::graphics_stop(lib);
            break;
        default:
            break;
    }
}

MouseRect mfd_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_CHILD, 0, 0, 274, 324, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, mfd_click, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
