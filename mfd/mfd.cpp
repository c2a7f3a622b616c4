// MFD: the navigation display frame — services, view gating, the update
// phase, the canvas cycle and the helpers its item groups share.
#include "mfd/mfd.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "draw/draw.h"
#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "host/units.h"
#include "module/common.h"
#include "module/display.h"
#include "module/gauges.h"

namespace {

using module::G_MFD;
using module::px;

module::GraphicsLib lib;
ModuleVar screen_mode_var = {};
ModuleVar vor1_needle_var = {};
ModuleVar vor2_needle_var = {};
ModuleVar range_nm_var = {};
ModuleVar map_scale_var = {};
ModuleVar show_hdg_var = {};
mfd::UpdateValues values;

constexpr const char* kServNames[] = {
    "serv_dist_total",     "serv_dist_next",       "serv_ETA_WPTH",        "serv_ETA_WPTMIN",
    "serv_ETA_WPTAFTERH",  "serv_ETA_WPTAFTERMIN", "serv_ETA_WPTDESTH",    "serv_ETA_WPTDESTMIN",
    "serv_ETE_WPTH",       "serv_ETE_WPTMIN",      "serv_ETE_WPTAFTERH",   "serv_ETE_WPTAFTERMIN",
    "serv_ETE_WPTDESTH",   "serv_ETE_WPTDESTMIN",  "serv_RESTANTE_DESTWPT",
};

// Everything the formats, pointers and air-data items read.
constexpr uint32_t kUpdateVars[] = {
    // compass
    host::HEADING_DEG,
    host::AP_HEADING_DEG,
    // VOR 1 and 2
    host::NAV1_COURSE_DEG,
    host::NAV1_SIGNAL,
    host::NAV1_IDENT,
    host::NAV1_DME_NM,
    host::NAV1_COURSE_DEVIATION,
    host::NAV1_FLAGS,
    host::GPS_DRIVES_NAV,
    host::NAV1_TO_FROM,
    host::NAV2_SIGNAL,
    host::NAV2_IDENT,
    host::NAV2_DME_NM,
    host::NAV2_BEARING_DEG,
    // ADF and GPS
    host::ADF_SIGNAL,
    host::ADF_IDENT,
    host::ADF_BEARING_DEG,
    host::GPS_WP_DISTANCE_M,
    host::GPS_CROSS_TRACK_M,
    host::GPS_DESIRED_TRACK_RAD,
    host::GPS_WP_IDENT,
    // air data and wind
    host::UTC_HOURS,
    host::UTC_MINUTES,
    host::GROUND_SPEED_MS,
    host::SAT_C,
    host::TAT_C_X256,
    host::MACH_X20480,
    host::ALTITUDE_FT,
    host::AP_ALTITUDE_FT,
    host::VERTICAL_SPEED_FPS,
    host::WIND_SPEED_KT,
    host::WIND_FROM_DEG,
};

// R, cx, cy of each format in design pixels.
struct Geometry {
    double r, cx, cy;
};
constexpr Geometry kGeometry[] = {
    {95, 137, 190},   // full rose
    {155, 137, 280},  // arc
    {155, 137, 280},  // map
    {105, 137, 180},  // plan
};

Element* root() { return module::chain_root(G_MFD); }

// The common rule: "vc" draws with neither window up, "dp" with the main
// panel and no pop-up, "mfd" with the pop-up, anything else always. (The
// display once wrote its tests out in its own order; the tests are pure, so
// the order never changed the outcome.)
bool gated(const GaugeHeader* gauge) { return module::view_gated(gauge, module::GATE_MFD); }

float true_airspeed(double mach, double tat) {
    // Below absolute zero the root has no real value; such a temperature
    // can only be bad input, and a speed of 0 keeps the readout a number.
    double ratio = (tat + 273.15) / (0.2 * mach * mach + 1);
    if (!(ratio > 0)) ratio = 0;
    return mfd::to_f32(39 * mach * std::sqrt(ratio));
}

void pre_update(GaugeHeader* gauge) {
    if (gated(gauge)) return;
    for (uint32_t id : kUpdateVars) host::sv_refresh(id);
    values.tat = mfd::to_f32(host::sv_val(host::TAT_C_X256) * 256);
    values.mach = mfd::to_f32(host::sv_val(host::MACH_X20480) * host::MACH_PER_RAW);
    values.tas = true_airspeed(values.mach, values.tat);
    float brg = mfd::to_f32(host::sv_val(host::HEADING_DEG) + host::sv_val(host::NAV2_BEARING_DEG));
    if (brg > 360) brg -= 360;  // once: a bearing of exactly 360 stays 360
    values.brg2 = brg;
    values.xtk = mfd::to_f32(host::sv_val(host::GPS_CROSS_TRACK_M) * host::NM_PER_METRE);
    const double scale = host::published_double(map_scale_var);
    values.map_scale = mfd::to_f32(scale);
    values.plan_scale = mfd::to_f32(scale * 0.725);
}

void pre_draw(GaugeHeader* gauge) {
    if (gated(gauge)) return;
    module::CanvasFrame c;
    if (!module::canvas_begin(root(), 1, module::INV_274, module::INV_324, c)) return;
    draw::Graphics g(c.dc);
    g.SetSmoothingMode(draw::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    mfd::Frame f(g, c);
    g.Clear(0xFF020202);

    f.format = host::published_int(screen_mode_var);
    f.course_source = host::published_int(vor1_needle_var);
    f.second_source = host::published_int(vor2_needle_var);
    f.range = host::published_uint(range_nm_var);
    f.show_hdg = host::published_int(show_hdg_var);
    // Items outside the four formats still centre on the compass column.
    const Geometry& geo = kGeometry[f.format >= mfd::ROSE && f.format <= mfd::PLAN ? f.format : mfd::ROSE];
    f.R = px(geo.r * f.sy);
    f.cx = px(geo.cx * f.sx);
    f.cy = px(geo.cy * f.sy);
    f.heading = host::sv_get(host::HEADING_DEG);
    f.values = &values;

    mfd::draw_format(f);
    mfd::draw_common_items(f);
    module::canvas_end(c);
}

int32_t HOST_CALL mfd_click(MouseEvent*, uint32_t) {
    host::key_event(host::KEY_TOGGLE_POPUP, module::GATE_MFD.popup_window);
    return 0;
}

}  // namespace

namespace mfd {

Frame::Frame(draw::Graphics& graphics, const module::DesignFrame& canvas)
    : module::DesignFrame(canvas),
      g(graphics),
      label_font_vector(family, to_f32(13 * canvas.sx)),
      display_font(15, 6, 100, canvas.sx, canvas.sy),
      label_font(14, 6, 100, canvas.sx, canvas.sy) {
    previous_font = draw::SelectObject(dc, display_font.handle);
    draw::SetBkColor(dc, TEXT_BOX);
}

Frame::~Frame() { draw::SelectObject(dc, previous_font); }

float deg(double degrees) { return to_f32(std::fmod(degrees, 360.0)); }

void text(Frame& f, int x, int y, const std::string& s) { module::text_out(f.dc, x, y, s); }

void text(Frame& f, draw::COLORREF color, int x, int y, const std::string& s) {
    module::text_out(f.dc, x, y, s, color);
}

draw::SIZE text_size(Frame& f, const std::string& s) { return module::text_extent(f.dc, s); }

int text_width(Frame& f, const std::string& s) { return text_size(f, s).cx; }

void turn(Frame& f, double degrees) { module::turn(f.g, f.cx, f.cy, deg(degrees)); }

draw::PointF polar(const Frame& f, double degrees, double r) {
    const double a = degrees * host::RAD_PER_DEG;
    return {static_cast<float>(px(f.cx + r * std::sin(a))), static_cast<float>(px(f.cy - r * std::cos(a)))};
}

void outline(Frame& f, PathId id, const draw::Pen& pen, const draw::PointF* pts, int n) {
    draw::GraphicsPath& p = f.path(id);
    p.AddLines(pts, n);
    p.CloseFigure();
    f.g.DrawPath(pen, p);
}

}  // namespace mfd

extern "C" {

void HOST_CALL mfd_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            host::find_draw_recorder();
            host::bind(screen_mode_var, "mcp_screen_mode");
            host::bind(vor1_needle_var, "mcp_show_vor1_needle");
            host::bind(vor2_needle_var, "mcp_show_vor2_needle");
            host::bind(range_nm_var, "mcp_map_escala");
            host::bind(map_scale_var, "mcp_escala_mapa");
            host::bind(show_hdg_var, "ap_show_hdg");
            for (const char* name : kServNames) host::named_register(name);
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        default:
            module::display_service(service, lib);
            break;
    }
}

MouseRect mfd_mouse[] = {
    module::mouse_parent(),
    module::mouse_area(0, 0, 274, 324, CURSOR_HAND, mfd_click),
    module::mouse_parent_end(),
    module::mouse_end(),
};

}  // extern "C"
