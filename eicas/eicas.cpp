// EIC: the engine indication and crew alerting display frame — services,
// view gating, the canvas cycle and the page dispatch.
#include "draw/draw.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/display.h"
#include "module/gauges.h"

namespace {

using module::G_EIC;

module::GraphicsLib lib;
ModuleVar eic_modo_var = {};

Element* root() { return module::chain_root(G_EIC); }

void pre_draw(GaugeHeader* gauge) {
    if (module::view_gated(gauge, module::GATE_EIC)) return;
    module::CanvasFrame f;
    if (!module::canvas_begin(root(), 1, module::INV_318, module::INV_379, f)) return;
    draw::Graphics g(f.dc);
    g.SetSmoothingMode(draw::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    g.Clear(0xFF030303);
    module::canvas_end(f);
}

int32_t eic_click(MousePoint*, uint32_t) {
    host::key_event(host::KEY_TOGGLE_POPUP, 320);
    return 0;
}

}  // namespace

extern "C" {

void eic_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            host::bind(eic_modo_var, "eic_modo");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            (void)module::view_gated(gauge, module::GATE_EIC);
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

MouseRect eic_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_CHILD, 0, 0, 318, 379, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, eic_click, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
