// Element chains of the seven gauges: root first, each element's successor
// next. Resource ids, positions and host flag words are passed to the host
// unchanged; the module itself only toggles the hidden and on-screen bits.
#include "host/ids.h"
#include "module/gauges.h"
#include "panels/ap_controls.h"
#include "panels/mcp_controls.h"
#include "panels/radio_controls.h"

namespace {

constexpr FailureRecord kFailure[] = {{20, 3}, {0, 0}};  // the last record ends the list

// Every field not named stays zero.
constexpr Element picture(ElementKind kind, uint32_t res, int32_t x, int32_t y, uint32_t flags,
                          const FailureRecord* fail) {
    Element e{};
    e.kind = kind;
    e.resource_id = res;
    e.x = x;
    e.y = y;
    e.failures = fail;
    e.image_flags = flags;
    return e;
}

constexpr Element stat(uint32_t res, int32_t x, int32_t y, uint32_t flags = IMAGE_FLAGS_BITMAP,
                       const FailureRecord* fail = nullptr) {
    return picture(ELEMENT_STATIC, res, x, y, flags, fail);
}

constexpr Element icon(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t flags,
                       const FailureRecord* fail) {
    Element e = picture(ELEMENT_ICON, res, x, y, flags, fail);
    e.icon_count = count;
    e.switch_type = 3;
    return e;
}

// An icon whose image the host picks by a sim variable...
constexpr Element icon_var(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t var,
                           uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    Element e = icon(res, count, x, y, flags, fail);
    e.source_var = var;
    return e;
}

// ...or by the gauge's callback.
constexpr Element icon_cb(uint32_t res, int32_t count, int32_t x, int32_t y, IconCallback cb,
                          uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    Element e = icon(res, count, x, y, flags, fail);
    e.icon_callback = cb;
    return e;
}

constexpr Element moving(uint32_t res, int32_t x, int32_t y, uint32_t var, double lo, double hi,
                         MovingCallback cb, const FailureRecord* fail) {
    Element e = picture(ELEMENT_MOVING, res, x, y, IMAGE_FLAGS_BITMAP, fail);
    e.source_var = var;
    e.move_min = lo;
    e.move_max = hi;
    e.move_callback = cb;
    return e;
}

constexpr const FailureRecord* F = kFailure;

Element eic_chain[] = {
    stat(5392, 0, 0),                              // near-black background
    stat(5392, 0, 0, IMAGE_FLAGS_CANVAS),          // the drawing canvas
    icon_var(5397, 2, 0, 0, host::DISPLAY_POWER),  // blanking cover
};

Element pfd_chain[] = {
    stat(37, 0, 0),
    stat(21, 0, 0, IMAGE_FLAGS_CANVAS),    // upper canvas 274 x 197
    stat(32, 0, 197, IMAGE_FLAGS_CANVAS),  // lower canvas 274 x 127
    icon_var(37, 2, 0, 0, host::DISPLAY_POWER),
};

Element mfd_chain[] = {
    stat(80, 0, 0),
    stat(80, 0, 0, IMAGE_FLAGS_CANVAS),
    icon_var(80, 2, 0, 0, host::DISPLAY_POWER),
};

Element eic_sel_chain[] = {
    stat(5488, 0, 0),   // day panel
    stat(5504, 0, 0),   // lit panel
};

constexpr Element mcp_lamp(const mcp::LightRow& row) {
    return icon_cb(mcp::LAMP_PICTURE, 2, row.x, row.y, mcp_light_icon);
}

// The lamps sit at mcp::FIRST_LAMP_PICTURE on, in Light order.
Element mcp_chain[] = {
    stat(5008, 0, 0),
    stat(5184, 0, 0),
    icon_cb(5205, 2, 158, 57, mcp_nav_source_icon),   // NAV SOURCE pointer
    mcp_lamp(mcp::kLights[mcp::HPA_IN]),
    mcp_lamp(mcp::kLights[mcp::BRG1]),
    mcp_lamp(mcp::kLights[mcp::BRG2]),
};

constexpr uint32_t RI = IMAGE_FLAGS_RADIO_ICON;

constexpr Element audio_lamp(const radio::AudioRow& row) {
    return icon_var(radio::AUDIO_LAMP_PICTURE, 2, row.lamp_x, row.lamp_y, row.lamp_var, RI, kFailure);
}
Element radio_chain[] = {
    stat(8288, 0, 0),
    stat(8293, 0, 0, IMAGE_FLAGS_BITMAP, F),
    stat(8304, 34, 19, IMAGE_FLAGS_CANVAS),  // display canvas 119 x 146
    icon_cb(8309, 2, 76, 214, radio_com1_icon, RI, F),
    icon_cb(8309, 2, 104, 214, radio_com2_icon, RI, F),
    icon_var(8320, 2, 81, 243, host::COM2_SELECTED, RI, F),  // COM selector knob, day
    icon_var(8325, 2, 81, 243, host::COM2_SELECTED, RI, F),  // COM selector knob, lit
    audio_lamp(radio::kAudio[radio::DME]),
    audio_lamp(radio::kAudio[radio::NAV1]),
    audio_lamp(radio::kAudio[radio::NAV2]),
    audio_lamp(radio::kAudio[radio::ADF]),
    icon_cb(8453, 3, 153, 244, radio_side_lamp_icon, RI, F),
    audio_lamp(radio::kAudio[radio::MKR]),
};

// Button pictures sit on their buttons; the AP DISC bar is the wide one.
constexpr Element ap_button_picture(const ap::ButtonRow& row, uint32_t resource) {
    return icon_cb(row.wide ? resource + ap::WIDE_PICTURE_OFFSET : resource, 2, row.x, row.y,
                   ap_light_icon, IMAGE_FLAGS_BITMAP, kFailure);
}

constexpr int AP_CHAIN_LENGTH = 39;

struct ApChain {
    Element e[AP_CHAIN_LENGTH];
};

constexpr ApChain ap_elements() {
    ApChain c = {{
        stat(8192, 0, 0),                         // 0 day panel
        stat(8229, 0, 0, IMAGE_FLAGS_BITMAP, F),  // 1 lit panel
        // 2 to 12: mode annunciators
        icon_var(8197, 2, 33, 62, host::FD_ON),                                  // 2 FD
        icon_var(8197, 2, 220, 22, host::AP_SPEED_HOLD, IMAGE_FLAGS_BITMAP, F),  // 3 SPEED
        icon_var(8197, 2, 169, 22, host::AP_MACH_HOLD, IMAGE_FLAGS_BITMAP, F),   // 4 MACH
        icon_var(8197, 2, 322, 22, host::AP_HDG_HOLD, IMAGE_FLAGS_BITMAP, F),    // 5 HDG
        icon_var(8197, 2, 271, 22, host::AP_APPR_HOLD, IMAGE_FLAGS_BITMAP, F),   // 6 APPR
        icon_var(8197, 2, 271, 64, host::AP_BC_HOLD, IMAGE_FLAGS_BITMAP, F),     // 7 B/C
        icon_var(8197, 2, 425, 22, host::AP_ALT_HOLD, IMAGE_FLAGS_BITMAP, F),    // 8 ALT
        icon_var(8197, 2, 100, 22, host::AP_ENGAGED, IMAGE_FLAGS_BITMAP, F),     // 9 AP ENG
        icon_var(8197, 2, 373, 22, host::AP_NAV_HOLD, IMAGE_FLAGS_BITMAP, F),    // 10 NAV
        icon_var(8197, 2, 169, 62, host::YAW_DAMPER, IMAGE_FLAGS_BITMAP, F),     // 11 YAW DAMPER
        icon_cb(8197, 2, 373, 64, ap_vnav_icon, IMAGE_FLAGS_BITMAP, F),          // 12 VNAV
    }};
    // 13 to 24: the buttons' day pictures; 25 to 36: their lit pictures.
    for (const ap::ButtonRow& row : ap::kButtons) {
        c.e[ap::FIRST_DAY_PICTURE + row.button] = ap_button_picture(row, ap::DAY_PICTURE);
        c.e[ap::FIRST_LIT_PICTURE + row.lit_slot] = ap_button_picture(row, ap::LIT_PICTURE);
    }
    // 37: vertical-speed wheel strip, 38: the frame over it
    c.e[37] = moving(8256, 475, 15, host::AP_VS_FPM, -4000.0, 4000.0, ap_wheel_moving, nullptr);
    c.e[38] = stat(8261, 475, 13, IMAGE_FLAGS_WHEEL_FRAME);
    return c;
}

constinit ApChain ap_chain_storage = ap_elements();
Element (&ap_chain)[AP_CHAIN_LENGTH] = ap_chain_storage.e;

template <int N>
struct Links {
    Element* next[N][2] = {};
};

Links<3> eic_links;
Links<4> pfd_links;
Links<3> mfd_links;
Links<2> eic_sel_links;
Links<6> mcp_links;
Links<13> radio_links;
Links<39> ap_links;

template <int N>
bool link(Element (&chain)[N], Links<N>& links, module::GaugeId gauge) {
    for (int i = 0; i < N; ++i) {
        chain[i].gauge = module::header(gauge);
        if (i + 1 < N) {
            links.next[i][0] = &chain[i + 1];
            chain[i].next = links.next[i];
        }
    }
    return true;
}

// Linked when the module is loaded, before the host reads any record.
const bool kLinked = link(eic_chain, eic_links, module::G_EIC) &&
                     link(eic_sel_chain, eic_sel_links, module::G_EIC_SEL) &&
                     link(ap_chain, ap_links, module::G_AP) &&
                     link(radio_chain, radio_links, module::G_RADIO) &&
                     link(mcp_chain, mcp_links, module::G_MCP) &&
                     link(pfd_chain, pfd_links, module::G_PFD) &&
                     link(mfd_chain, mfd_links, module::G_MFD);

}  // namespace

namespace module {

Element* chain_root(GaugeId gauge) {
    (void)kLinked;
    switch (gauge) {
        case G_EIC: return eic_chain;
        case G_EIC_SEL: return eic_sel_chain;
        case G_AP: return ap_chain;
        case G_RADIO: return radio_chain;
        case G_MCP: return mcp_chain;
        case G_PFD: return pfd_chain;
        case G_MFD: return mfd_chain;
        default: return nullptr;
    }
}

}  // namespace module
