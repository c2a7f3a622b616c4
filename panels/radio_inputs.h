// RADIO inputs: what the radio gauge's pre-update and its frequency display
// read, declared once. The COM indicator elements and the controls read the
// selection variables outside the frame and are not part of it.
#pragma once

#include <cstdint>

#include "host/inputs.h"

namespace radio {

using host::Form;
using host::Phase;

// In the order of a frame's lookups: the lights and power before the view
// gating, the transponder for a placement that draws, then the display: the
// active ADF (first draw alone), the power, the selected side's COM and NAV
// active and standby, the active ADF.
inline constexpr host::SimInput kSimInputs[] = {
    {host::PANEL_LIGHTS, Form::Flag, Phase::Always},
    {host::PANEL_POWER_OFF, Form::Integer, Phase::Always},
    {host::TRANSPONDER_CODE, Form::Integer, Phase::Update},
    {host::ADF_ACTIVE_THOUSANDS_TENTHS, Form::Integer, Phase::Draw},
    {host::ADF_ACTIVE_HUNDREDS_TENS_UNITS, Form::Integer, Phase::Draw},
    {host::PANEL_POWER_OFF, Form::Integer, Phase::Draw},
    {host::COM1_ACTIVE, Form::Integer, Phase::Draw},
    {host::NAV1_ACTIVE, Form::Integer, Phase::Draw},
    {host::COM1_STANDBY, Form::Integer, Phase::Draw},
    {host::NAV1_STANDBY, Form::Integer, Phase::Draw},
    {host::COM2_ACTIVE, Form::Integer, Phase::Draw},
    {host::NAV2_ACTIVE, Form::Integer, Phase::Draw},
    {host::COM2_STANDBY, Form::Integer, Phase::Draw},
    {host::NAV2_STANDBY, Form::Integer, Phase::Draw},
};

// The time of day, for the lit pictures.
inline constexpr const char* kNamedInputs[] = {"hora_del_dia"};

// Looks up the active ADF frequency's two values.
void read_active_adf(host::SimValues& in);
// Looks up what the display shows: the power and, when it is on (0), the
// frequencies of `side` (0 side 1, 1 side 2) and the active ADF.
void read_display_inputs(host::SimValues& in, int32_t side);

const host::InputDecl& input_decl();

}  // namespace radio
