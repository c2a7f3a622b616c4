// RADIO: the five audio buttons of the radio tuning panel, one row each.
// Their lamp pictures in the element chain (module/chains.cpp) and their
// mouse areas (panels/radio.cpp) are built from these rows.
#pragma once

#include <cstdint>

#include "host/ids.h"
#include "module/common.h"

namespace radio {

enum Audio { NAV1, NAV2, ADF, MKR, DME, AUDIO_BUTTONS };

inline constexpr uint32_t AUDIO_LAMP_PICTURE = 8309;

struct AudioRow {
    Audio audio;
    int32_t lamp_x, lamp_y;  // lamp picture, gauge pixels
    uint32_t lamp_var;       // the sim variable the host shows the lamp by
    int32_t area_x, area_y;  // 18 x 18 mouse area, gauge pixels
    uint32_t key;
};

inline constexpr AudioRow kAudio[AUDIO_BUTTONS] = {
    {NAV1, 24, 254, host::NAV1_AUDIO, 20, 250, host::KEY_NAV1_AUDIO},
    {NAV2, 51, 254, host::NAV2_AUDIO, 46, 250, host::KEY_NAV2_AUDIO},
    {ADF, 130, 224, host::ADF_AUDIO, 126, 221, host::KEY_ADF_AUDIO},
    {MKR, 129, 254, host::MARKER_AUDIO, 125, 250, host::KEY_MARKER_AUDIO},
    {DME, 24, 224, host::DME_AUDIO, 21, 221, host::KEY_DME_AUDIO},
};

static_assert(module::rows_in_order(kAudio, &AudioRow::audio));

}  // namespace radio
