// RADIO: the five audio buttons of the radio tuning panel, one row each,
// the panel's element chain by index and its display's canvas. The lamp
// pictures in the chain and the mouse areas (panels/radio.cpp) are built
// from these rows.
#pragma once

#include <cstdint>

#include "host/ids.h"
#include "module/common.h"
#include "module/elements.h"

namespace radio {

enum Audio { NAV1, NAV2, ADF, MKR, DME, AUDIO_BUTTONS };

// The element chain, by index.
enum ChainIndex {
    DAY = module::DAY_PANEL,
    LIT = module::LIT_PANEL,
    DISPLAY,
    COM1_LAMP,
    COM2_LAMP,
    COM_SELECTOR_DAY,
    COM_SELECTOR_LIT,
    DME_LAMP,
    NAV1_LAMP,
    NAV2_LAMP,
    ADF_LAMP,
    SIDE_LAMP,
    MKR_LAMP,
    CHAIN_LENGTH
};

inline constexpr module::CanvasRow kDisplayCanvas = module::canvas_row(DISPLAY, 34, 19, 119, 146, 8304);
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
