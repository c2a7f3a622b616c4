// PFD: the primary flight display frame — services, view gating and the
// canvas cycle of its upper and lower canvases.
#include "draw/draw.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/display.h"
#include "module/gauges.h"

namespace {

using module::G_PFD;

module::GraphicsLib lib;
ModuleVar pfd_dh_var = {};
ModuleVar pfd_baro_press_var = {};
ModuleVar ap_activ_vnav_var = {};

Element* root() { return module::chain_root(G_PFD); }

constexpr uint32_t kUpdateVars[] = {46, 848, 80, 792, 78, 44, 858, 614, 550, 49,
                                    1,  60,  832, 615, 76, 75, 354, 604, 61, 837};

void pre_update(GaugeHeader* gauge) {
    host::sv_refresh(10);
    host::sv_refresh(279);
    if (module::view_gated(gauge, module::GATE_PFD)) return;
    for (uint32_t id : kUpdateVars) host::sv_refresh(id);
}

void draw_canvas(int index, double inv_h, draw::ARGB background) {
    module::CanvasFrame f;
    if (!module::canvas_begin(root(), index, module::INV_274, inv_h, f)) return;
    draw::Graphics g(f.dc);
    g.SetSmoothingMode(draw::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    g.Clear(background);
    module::canvas_end(f);
}

void pre_draw(GaugeHeader* gauge) {
    if (module::view_gated(gauge, module::GATE_PFD)) return;
    draw_canvas(1, module::INV_197, 0xFF030303);
    draw_canvas(2, module::INV_127, 0xFF020202);
}

int32_t pfd_click(MousePoint*, uint32_t) {
    host::key_event(host::KEY_TOGGLE_POPUP, 300);
    return 0;
}

}  // namespace

extern "C" {

void pfd_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            host::bind(pfd_dh_var, "pfd_dh");
            host::bind(pfd_baro_press_var, "pfd_baro_press");
            host::bind(ap_activ_vnav_var, "ap_activ_vnav");
            host::named_register("serv_ac_peso_total");
            host::named_register("serv_ac_peso_max");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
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

MouseRect pfd_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_CHILD, 0, 0, 274, 324, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, pfd_click, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
