// The seven gauges of the module as its records list them: their names and
// design sizes, and the header each gauge defines beside its own code. The
// module reaches a gauge only through its header.
#pragma once

#include <cstdint>

#include "host/panel.h"

namespace module {

enum GaugeId : int { G_EIC, G_EIC_SEL, G_AP, G_RADIO, G_MCP, G_PFD, G_MFD, GAUGE_COUNT };

struct GaugeInfo {
    const char* name;
    int design_width, design_height;
    uint32_t default_size;
};
extern const GaugeInfo kGaugeInfo[GAUGE_COUNT];

GaugeHeader* header(GaugeId gauge);
// Root element of a gauge's chain: the first of its header's element list.
Element* chain_root(GaugeId gauge);

// The generic element-list routines every header names.
void HOST_CALL el_query();
void HOST_CALL el_install(void* resource);
void HOST_CALL el_initialize();
void HOST_CALL el_update();
void HOST_CALL el_generate(uint32_t phase);
void HOST_CALL el_draw();
void HOST_CALL el_kill();

// A whole 252-byte header: every field the module does not fill stays zero.
// Name and default size come from the gauge's row of kGaugeInfo.
GaugeHeader gauge_header(GaugeId gauge, Element** list, MouseRect* mouse, GaugeCallback cb);

}  // namespace module

// Each gauge's header, defined beside its code. Each is its own object, as
// the host copies and writes one per placement.
extern GaugeHeader eic_header;
extern GaugeHeader eic_sel_header;
extern GaugeHeader ap_header;
extern GaugeHeader radio_header;
extern GaugeHeader mcp_header;
extern GaugeHeader pfd_header;
extern GaugeHeader mfd_header;
