// AP: the twelve lit buttons of the flight control panel, one row each, and
// the panel's element chain by index. The chain, the mouse areas and the
// press lights (panels/ap.cpp) are all built from these rows.
#pragma once

#include <cstdint>

#include "host/ids.h"
#include "host/services.h"
#include "module/common.h"

namespace ap {

enum Button { FD, SPEED, HDG, MACH, APPR, BC, ALT, AP_ENG, NAV, YD, VNAV, AP_DISC, BUTTONS };

// Mode annunciators, in chain order.
enum Annunciator { ANN_FD, ANN_SPEED, ANN_MACH, ANN_HDG, ANN_APPR, ANN_BC, ANN_ALT, ANN_AP_ENG, ANN_NAV,
                   ANN_YAW_DAMPER, ANN_VNAV, ANNUNCIATORS };

// The element chain, by index: the panel, the annunciators, the buttons'
// day pictures, their lit pictures, the vertical-speed wheel and its frame.
enum ChainIndex {
    DAY = module::DAY_PANEL,
    LIT = module::LIT_PANEL,
    FIRST_ANNUNCIATOR,
    FIRST_DAY_PICTURE = FIRST_ANNUNCIATOR + ANNUNCIATORS,
    FIRST_LIT_PICTURE = FIRST_DAY_PICTURE + BUTTONS,
    WHEEL = FIRST_LIT_PICTURE + BUTTONS,
    WHEEL_FRAME,
    CHAIN_LENGTH
};
// Button pictures: day and lit resources, two images each; the AP DISC bar
// is the wide picture five resources on.
inline constexpr uint32_t DAY_PICTURE = 8240;
inline constexpr uint32_t LIT_PICTURE = 8272;
inline constexpr uint32_t WIDE_PICTURE_OFFSET = 5;

struct ButtonRow {
    Button button;  // the day picture's place: FIRST_DAY_PICTURE + button
    int lit_slot;   // the lit picture's place: FIRST_LIT_PICTURE + lit_slot
    int32_t x, y;   // picture position, gauge pixels
    int32_t area_x, area_y, area_w, area_h;  // mouse area, gauge pixels
    bool wide;
    const char* sound;
    uint32_t key;  // 0: no host key (VNAV asks the flight-management gauge)
};

// In day-picture order.
inline constexpr ButtonRow kButtons[BUTTONS] = {
    {FD, 0, 41, 57, 41, 57, 23, 16, false, host::SOUND_FIRM, host::KEY_FD_TOGGLE},
    {SPEED, 1, 227, 17, 227, 17, 23, 16, false, host::SOUND_MUFFLED, host::KEY_AIRSPEED_HOLD},
    {HDG, 3, 329, 17, 329, 17, 23, 16, false, host::SOUND_MUFFLED, host::KEY_HDG_HOLD},
    {MACH, 2, 176, 17, 176, 17, 23, 16, false, host::SOUND_MUFFLED, host::KEY_MACH_HOLD},
    {APPR, 4, 278, 17, 278, 17, 23, 16, false, host::SOUND_MUFFLED, host::KEY_APPR_HOLD},
    {BC, 5, 279, 57, 279, 57, 23, 16, false, host::SOUND_MUFFLED, host::KEY_BC_HOLD},
    {ALT, 6, 432, 17, 432, 17, 23, 16, false, host::SOUND_MUFFLED, host::KEY_ALT_HOLD},
    {AP_ENG, 7, 108, 17, 108, 17, 23, 16, false, host::SOUND_FIRM, host::KEY_AP_TOGGLE},
    {NAV, 8, 381, 17, 381, 17, 23, 16, false, host::SOUND_FIRM, host::KEY_NAV_HOLD},
    {YD, 9, 176, 57, 176, 57, 23, 16, false, host::SOUND_MUFFLED, host::KEY_YAW_DAMPER},
    {VNAV, 10, 381, 57, 381, 57, 23, 16, false, host::SOUND_FIRM, 0},
    {AP_DISC, 11, 89, 51, 88, 50, 65, 28, true, host::SOUND_MUFFLED, host::KEY_AP_OFF},
};

static_assert(module::rows_in_order(kButtons, &ButtonRow::button));

// The button whose lit picture sits at each lit slot.
struct LitOrder {
    Button at[BUTTONS];
};
constexpr LitOrder lit_order() {
    LitOrder order{};
    for (const ButtonRow& row : kButtons) order.at[row.lit_slot] = row.button;
    return order;
}
inline constexpr LitOrder kLitOrder = lit_order();

}  // namespace ap
