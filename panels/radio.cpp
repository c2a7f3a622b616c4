// RADIO: the radio tuning panel and its small display.
#include "draw/draw.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/display.h"
#include "module/gauges.h"

namespace {

using module::G_RADIO;

int32_t side = 0;
int32_t first_draw = 0;

Element* root() { return module::chain_root(G_RADIO); }

void switch_pictures() {
    const bool lit = module::switch_appearance(root());
    if (lit) {
        module::element_hide(root(), 5);
        module::element_show(root(), 6);
    } else {
        module::element_show(root(), 5);
        module::element_hide(root(), 6);
    }
}

void pre_update(GaugeHeader* gauge) {
    module::read_time_of_day();
    host::sv_refresh(10);
    host::sv_refresh(279);
    switch_pictures();
    if (module::view_gated(gauge, module::GATE_RADIO)) return;
    host::sv_refresh(38);
}

void draw_display() {
    module::CanvasFrame f;
    if (!module::canvas_begin(root(), 2, module::INV_119, module::INV_146, f)) return;
    draw::Graphics g(f.dc);
    g.SetSmoothingMode(draw::SmoothingModeNone);
    g.Clear(0xFF030303);
    module::canvas_end(f);
}

void pre_draw(GaugeHeader* gauge) {
    if (!first_draw) {
        side = 0;
        first_draw = 1;
    }
    if (module::view_gated(gauge, module::GATE_RADIO)) return;
    draw_display();
}

}  // namespace

extern "C" {

void radio_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            host::named_register("hora_del_dia");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            module::write_back_time_of_day();
            break;
        default:
            break;
    }
}

double radio_com1_icon(Element*) {
    return (host::sv_get(874) != 0.0 || host::sv_get(876) != 0.0) ? 1.0 : 0.0;
}

double radio_com2_icon(Element*) {
    return (host::sv_get(875) != 0.0 || host::sv_get(876) != 0.0) ? 1.0 : 0.0;
}

double radio_side_lamp_icon(Element*) {
    if (host::sv_vali(279) == 1) return 0.0;
    return side + 1.0;
}

MouseRect radio_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
