// EIC_SEL: the EICAS page selector.
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/gauges.h"

namespace {

uint32_t eic_modo = 0;

}  // namespace

extern "C" {

void eic_sel_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INSTALL:
            host::publish(&eic_modo, "eic_modo");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            // Uses the time-of-day cache as the other panels left it.
            host::sv_refresh(10);
            host::sv_refresh(279);
            module::switch_appearance(module::chain_root(module::G_EIC_SEL));
            break;
        case PANEL_SERVICE_PRE_KILL:
            host::unpublish("eic_modo");
            break;
        default:
            break;
    }
}

MouseRect eic_sel_mouse[] = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
    {MOUSE_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, nullptr, nullptr},
};

}  // extern "C"
