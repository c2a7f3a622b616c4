// What the stand-in does with the key events the module sends.
#pragma once

#include <cstdint>

namespace sim {

class Host;

inline constexpr uint32_t KEY_TOGGLE_POPUP = 66506;

// Applies a key event's effect on the simulation; unknown ids change nothing.
void apply_key_event(Host& host, uint32_t id, uint32_t value);

}  // namespace sim
