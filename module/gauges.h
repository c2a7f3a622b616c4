// The seven gauges of the module: their headers, element chains, callbacks
// and mouse-area tables, as the module records refer to them.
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

// Root element of a gauge's chain.
Element* chain_root(GaugeId gauge);
GaugeHeader* header(GaugeId gauge);

}  // namespace module

extern "C" {

// Gauge callbacks.
void HOST_CALL eic_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL eic_sel_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL ap_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL radio_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL mcp_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL pfd_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);
void HOST_CALL mfd_callback(GaugeHeader* gauge, int32_t service, uint32_t extra);

// Mouse-area tables.
extern MouseRect eic_mouse[];
extern MouseRect eic_sel_mouse[];
extern MouseRect ap_mouse[];
extern MouseRect radio_mouse[];
extern MouseRect mcp_mouse[];
extern MouseRect pfd_mouse[];
extern MouseRect mfd_mouse[];

// Icon and moving-image callbacks named by the element chains.
double HOST_CALL ap_light_icon(Element* element);        // press lights of the twelve buttons
double HOST_CALL ap_vnav_icon(Element* element);         // VNAV annunciator
double HOST_CALL ap_wheel_moving(Element* element);      // vertical-speed wheel strip
double HOST_CALL radio_com1_icon(Element* element);
double HOST_CALL radio_com2_icon(Element* element);
double HOST_CALL radio_side_lamp_icon(Element* element);
double HOST_CALL mcp_nav_source_icon(Element* element);
double HOST_CALL mcp_light_icon(Element* element);       // HPA/IN, BRG 1, BRG 2 press lights

}  // extern "C"
