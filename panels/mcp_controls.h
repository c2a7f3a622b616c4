// MCP: the three lit buttons of the display control panel, one row each.
// Their lamp pictures in the element chain (module/chains.cpp), their mouse
// areas and press lights (panels/mcp.cpp) are built from these rows.
#pragma once

#include <cstdint>

#include "module/common.h"

namespace mcp {

enum Light { HPA_IN, BRG1, BRG2, LIGHTS };

// Chain index of the first lamp picture; the lamps follow in Light order.
inline constexpr int FIRST_LAMP_PICTURE = 3;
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
