// MCP: the three lit buttons of the display control panel, one row each,
// and the panel's element chain by index. The lamp pictures in the chain,
// the mouse areas and the press lights (panels/mcp.cpp) are built from
// these rows.
#pragma once

#include <cstdint>

#include "module/common.h"

namespace mcp {

enum Light { HPA_IN, BRG1, BRG2, LIGHTS };

// The element chain, by index; the lamps follow in Light order.
enum ChainIndex {
    DAY = module::DAY_PANEL,
    LIT = module::LIT_PANEL,
    NAV_SOURCE,
    FIRST_LAMP_PICTURE,
    CHAIN_LENGTH = FIRST_LAMP_PICTURE + LIGHTS
};
inline constexpr uint32_t LAMP_PICTURE = 5216;

struct LightRow {
    Light light;
    int32_t x, y;                            // lamp picture, gauge pixels
    int32_t area_x, area_y, area_w, area_h;  // mouse area, gauge pixels
};

inline constexpr LightRow kLights[LIGHTS] = {
    {HPA_IN, 146, 102, 144, 102, 21, 21},
    {BRG1, 37, 154, 36, 155, 21, 21},
    {BRG2, 40, 180, 36, 181, 21, 21},
};

static_assert(module::rows_in_order(kLights, &LightRow::light));

}  // namespace mcp
