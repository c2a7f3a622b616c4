#include "sim/keys.h"

#include "sim/host.h"

namespace sim {

void apply_key_event(Host& host, uint32_t id, uint32_t value) {
    switch (id) {
        case KEY_TOGGLE_POPUP:
            host.set_window(value, !host.window(value));
            break;
        default:
            break;
    }
}

}  // namespace sim
