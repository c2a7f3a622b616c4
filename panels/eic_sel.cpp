// EIC_SEL: the EICAS page selector — its element chain, mouse areas,
// callback and header.
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/elements.h"
#include "module/gauges.h"

namespace {

// The element chain, by index: the panel's two pictures.
enum ChainIndex { DAY = module::DAY_PANEL, LIT = module::LIT_PANEL, CHAIN_LENGTH };

struct Chain {
    StaticImage day, lit;
} chain = {
    module::stat(5488, 0, 0),
    module::stat(5504, 0, 0),
};

constinit module::Links<CHAIN_LENGTH> links = module::Links<CHAIN_LENGTH>()
    .add(DAY, chain.day).add(LIT, chain.lit);

uint32_t eic_modo = 0;

constexpr uint32_t PAGES = 9;  // 0 PRI .. 8 DOORS

// Every button plays its muffled click first, also for the page already shown.
void select_page(uint32_t page) {
    host::play_sound(host::SOUND_MUFFLED);
    eic_modo = page;
}

template <uint32_t Page>
int32_t HOST_CALL on_page(MouseEvent*, uint32_t) {
    select_page(Page);
    return 0;
}

// A value past DOORS (from outside) also starts again at PRI.
int32_t HOST_CALL on_up(MouseEvent*, uint32_t) {
    select_page(eic_modo >= PAGES - 1 ? 0 : eic_modo + 1);
    return 0;
}

int32_t HOST_CALL on_down(MouseEvent*, uint32_t) {
    select_page(eic_modo == 0 || eic_modo >= PAGES ? PAGES - 1 : eic_modo - 1);
    return 0;
}

constexpr MouseRect button(int32_t x, int32_t y, Cursor cursor, MouseCallback cb) {
    return module::mouse_area(x, y, 25, 18, cursor, cb);
}

void HOST_CALL eic_sel_callback(GaugeHeader*, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INSTALL:
            host::publish(&eic_modo, "eic_modo");
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            // Uses the time-of-day cache as the other panels left it.
            host::sv_refresh(host::PANEL_LIGHTS);
            host::sv_refresh(host::PANEL_POWER_OFF);
            module::switch_appearance(&chain.day.header);
            break;
        case PANEL_SERVICE_PRE_KILL:
            host::unpublish("eic_modo");
            break;
        default:
            break;
    }
}

MouseRect mouse[] = {
    module::mouse_parent(),
    button(30, 14, CURSOR_HAND, on_page<0>),      // PRI
    button(71, 14, CURSOR_HAND, on_page<1>),      // STAT
    button(112, 14, CURSOR_HAND, on_page<2>),     // ECS
    button(153, 14, CURSOR_HAND, on_page<3>),     // HYD
    button(193, 14, CURSOR_HAND, on_page<4>),     // ELEC
    button(233, 14, CURSOR_HAND, on_page<5>),     // FUEL
    button(30, 53, CURSOR_HAND, on_page<6>),      // F/CTL
    button(71, 53, CURSOR_HAND, on_page<7>),      // A/ICE
    button(112, 53, CURSOR_HAND, on_page<8>),     // DOORS
    button(152, 96, CURSOR_UPARROW, on_up),       // UP
    button(193, 96, CURSOR_DOWNARROW, on_down),   // DN
    module::mouse_parent_end(),
    module::mouse_end(),
};

}  // namespace

GaugeHeader eic_sel_header = links.header(module::G_EIC_SEL, mouse, eic_sel_callback);
