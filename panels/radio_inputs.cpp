// RADIO inputs: the one place the frequency display asks the host for what
// it shows, each value once, in the order it is drawn.
#include "panels/radio_inputs.h"

#include <iterator>

#include "host/simvars.h"

namespace radio {

void read_active_adf(host::SimValues& in) {
    in.look_int(host::ADF_ACTIVE_THOUSANDS_TENTHS);
    in.look_int(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS);
}

void read_display_inputs(host::SimValues& in, int32_t side) {
    // Powered off (not 0), the display shows nothing to read.
    if (in.look_int(host::PANEL_POWER_OFF) != 0) return;
    const bool first = side == 0;
    in.look_int(first ? host::COM1_ACTIVE : host::COM2_ACTIVE);
    in.look_int(first ? host::NAV1_ACTIVE : host::NAV2_ACTIVE);
    in.look_int(first ? host::COM1_STANDBY : host::COM2_STANDBY);
    in.look_int(first ? host::NAV1_STANDBY : host::NAV2_STANDBY);
    read_active_adf(in);
}

const host::InputDecl& input_decl() {
    static const host::InputDecl decl = host::declare_inputs("RADIO", kSimInputs, kNamedInputs);
    return decl;
}

}  // namespace radio
