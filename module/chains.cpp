// Element chains of the seven gauges: root first, each element's successor
// next. Resource ids, positions and host flag words are passed to the host
// unchanged; the module itself only toggles the hidden and on-screen bits.
#include "host/ids.h"
#include "module/gauges.h"
#include "panels/ap_controls.h"
#include "panels/mcp_controls.h"
#include "panels/radio_controls.h"

namespace {

constexpr FailureRecord kFailure[] = {{20, 3, nullptr}, {0, 0, nullptr}};  // a key of 0 ends the list

// Every field not named stays zero.
constexpr Element element_header(ElementKind kind, uint32_t res, int32_t x, int32_t y, uint32_t flags,
                                 const FailureRecord* fail) {
    Element e{};
    e.kind = kind;
    e.resource_id = res;
    e.position = {x, y};
    e.failures = fail;
    e.image_flags = flags;
    return e;
}

constexpr StaticImage stat(uint32_t res, int32_t x, int32_t y, uint32_t flags = IMAGE_FLAGS_BITMAP,
                           const FailureRecord* fail = nullptr) {
    StaticImage s{};
    s.header = element_header(ELEMENT_STATIC_IMAGE, res, x, y, flags, fail);
    return s;
}

constexpr IconImage icon(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t flags,
                         const FailureRecord* fail) {
    IconImage e{};
    e.header = element_header(ELEMENT_ICON, res, x, y, flags, fail);
    e.image_count = count;
    e.switch_type = ICON_SWITCH_STEP_TO;
    return e;
}

// An icon whose image the host picks by a sim variable...
constexpr IconImage icon_var(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t var,
                             uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    IconImage e = icon(res, count, x, y, flags, fail);
    e.source.id = var;
    return e;
}

// ...or by the gauge's callback.
constexpr IconImage icon_cb(uint32_t res, int32_t count, int32_t x, int32_t y, IconCallback cb,
                            uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    IconImage e = icon(res, count, x, y, flags, fail);
    e.callback = cb;
    return e;
}

// A strip slid vertically by a sim variable's value, through the callback.
constexpr MovingImage moving_y(uint32_t res, int32_t x, int32_t y, uint32_t var, double lo, double hi,
                               MovingCallback cb, const FailureRecord* fail) {
    MovingImage e{};
    e.header = element_header(ELEMENT_MOVING_IMAGE, res, x, y, IMAGE_FLAGS_BITMAP, fail);
    e.y_source.id = var;
    e.y_min = lo;
    e.y_max = hi;
    e.y_callback = cb;
    return e;
}

constexpr const FailureRecord* F = kFailure;

struct EicChain {
    StaticImage background, canvas;
    IconImage cover;
} eic_chain = {
    stat(5392, 0, 0),                              // near-black background
    stat(5392, 0, 0, IMAGE_FLAGS_CANVAS),          // the drawing canvas
    icon_var(5397, 2, 0, 0, host::DISPLAY_POWER),  // blanking cover
};

struct PfdChain {
    StaticImage background, upper, lower;
    IconImage cover;
} pfd_chain = {
    stat(37, 0, 0),
    stat(21, 0, 0, IMAGE_FLAGS_CANVAS),    // upper canvas 274 x 197
    stat(32, 0, 197, IMAGE_FLAGS_CANVAS),  // lower canvas 274 x 127
    icon_var(37, 2, 0, 0, host::DISPLAY_POWER),
};

struct MfdChain {
    StaticImage background, canvas;
    IconImage cover;
} mfd_chain = {
    stat(80, 0, 0),
    stat(80, 0, 0, IMAGE_FLAGS_CANVAS),
    icon_var(80, 2, 0, 0, host::DISPLAY_POWER),
};

struct EicSelChain {
    StaticImage day, lit;
} eic_sel_chain = {
    stat(5488, 0, 0),
    stat(5504, 0, 0),
};

constexpr IconImage mcp_lamp(const mcp::LightRow& row) {
    return icon_cb(mcp::LAMP_PICTURE, 2, row.x, row.y, mcp_light_icon);
}

// The lamps sit at mcp::FIRST_LAMP_PICTURE on, in Light order.
struct McpChain {
    StaticImage day, lit;
    IconImage nav_source, lamps[3];
} mcp_chain = {
    stat(5008, 0, 0),
    stat(5184, 0, 0),
    icon_cb(5205, 2, 158, 57, mcp_nav_source_icon),   // NAV SOURCE pointer
    {mcp_lamp(mcp::kLights[mcp::HPA_IN]), mcp_lamp(mcp::kLights[mcp::BRG1]),
     mcp_lamp(mcp::kLights[mcp::BRG2])},
};
static_assert(mcp::FIRST_LAMP_PICTURE == 3);

constexpr uint32_t RI = IMAGE_FLAGS_RADIO_ICON;

constexpr IconImage audio_lamp(const radio::AudioRow& row) {
    return icon_var(radio::AUDIO_LAMP_PICTURE, 2, row.lamp_x, row.lamp_y, row.lamp_var, RI, kFailure);
}

// Chain index 3 on are the icons.
struct RadioChain {
    StaticImage day, lit, canvas;
    IconImage icons[10];
} radio_chain = {
    stat(8288, 0, 0),
    stat(8293, 0, 0, IMAGE_FLAGS_BITMAP, F),
    stat(8304, 34, 19, IMAGE_FLAGS_CANVAS),  // display canvas 119 x 146
    {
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
    },
};

// Button pictures sit on their buttons; the AP DISC bar is the wide one.
constexpr IconImage ap_button_picture(const ap::ButtonRow& row, uint32_t resource) {
    return icon_cb(row.wide ? resource + ap::WIDE_PICTURE_OFFSET : resource, 2, row.x, row.y,
                   ap_light_icon, IMAGE_FLAGS_BITMAP, kFailure);
}

constexpr int AP_FIRST_ICON = 2;
constexpr int AP_ICONS = 35;  // chain index 2 to 36

struct ApChain {
    StaticImage day, lit;
    IconImage icons[AP_ICONS];
    MovingImage wheel;
    StaticImage wheel_frame;
};

constexpr ApChain ap_elements() {
    ApChain c = {
        stat(8192, 0, 0),                         // 0 day panel
        stat(8229, 0, 0, IMAGE_FLAGS_BITMAP, F),  // 1 lit panel
        {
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
        },
        // 37: vertical-speed wheel strip, 38: the frame over it
        moving_y(8256, 475, 15, host::AP_VS_FPM, -4000.0, 4000.0, ap_wheel_moving, nullptr),
        stat(8261, 475, 13, IMAGE_FLAGS_WHEEL_FRAME),
    };
    // 13 to 24: the buttons' day pictures; 25 to 36: their lit pictures.
    for (const ap::ButtonRow& row : ap::kButtons) {
        c.icons[ap::FIRST_DAY_PICTURE - AP_FIRST_ICON + row.button] = ap_button_picture(row, ap::DAY_PICTURE);
        c.icons[ap::FIRST_LIT_PICTURE - AP_FIRST_ICON + row.lit_slot] = ap_button_picture(row, ap::LIT_PICTURE);
    }
    return c;
}
static_assert(ap::FIRST_LIT_PICTURE + ap::BUTTONS == AP_FIRST_ICON + AP_ICONS);

constinit ApChain ap_chain = ap_elements();

// A chain's order and successor lists: each element's list holds the next
// element, then null.
template <int N>
struct Links {
    Element* order[N] = {};
    Element* next[N][2] = {};
    int count = 0;
    Links& operator<<(Element& e) {
        order[count++] = &e;
        return *this;
    }
    template <int M, class E>
    Links& operator<<(E (&many)[M]) {
        for (E& e : many) *this << e.header;
        return *this;
    }
    bool link(module::GaugeId gauge) {
        for (int i = 0; i < count; ++i) {
            order[i]->gauge = module::header(gauge);
            if (i + 1 < count) {
                next[i][0] = order[i + 1];
                order[i]->next = next[i];
            }
        }
        return count == N;
    }
};

Links<3> eic_links;
Links<4> pfd_links;
Links<3> mfd_links;
Links<2> eic_sel_links;
Links<6> mcp_links;
Links<13> radio_links;
Links<39> ap_links;

// Linked when the module is loaded, before the host reads any record.
bool link_all() {
    eic_links << eic_chain.background.header << eic_chain.canvas.header << eic_chain.cover.header;
    pfd_links << pfd_chain.background.header << pfd_chain.upper.header << pfd_chain.lower.header
              << pfd_chain.cover.header;
    mfd_links << mfd_chain.background.header << mfd_chain.canvas.header << mfd_chain.cover.header;
    eic_sel_links << eic_sel_chain.day.header << eic_sel_chain.lit.header;
    mcp_links << mcp_chain.day.header << mcp_chain.lit.header << mcp_chain.nav_source.header
              << mcp_chain.lamps;
    radio_links << radio_chain.day.header << radio_chain.lit.header << radio_chain.canvas.header
                << radio_chain.icons;
    ap_links << ap_chain.day.header << ap_chain.lit.header << ap_chain.icons << ap_chain.wheel.header
             << ap_chain.wheel_frame.header;
    return eic_links.link(module::G_EIC) && pfd_links.link(module::G_PFD) &&
           mfd_links.link(module::G_MFD) && eic_sel_links.link(module::G_EIC_SEL) &&
           mcp_links.link(module::G_MCP) && radio_links.link(module::G_RADIO) &&
           ap_links.link(module::G_AP);
}
const bool kLinked = link_all();

}  // namespace

namespace module {

Element* chain_root(GaugeId gauge) {
    (void)kLinked;
    switch (gauge) {
        case G_EIC: return &eic_chain.background.header;
        case G_EIC_SEL: return &eic_sel_chain.day.header;
        case G_AP: return &ap_chain.day.header;
        case G_RADIO: return &radio_chain.day.header;
        case G_MCP: return &mcp_chain.day.header;
        case G_PFD: return &pfd_chain.background.header;
        case G_MFD: return &mfd_chain.background.header;
        default: return nullptr;
    }
}

}  // namespace module
