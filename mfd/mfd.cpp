// MFD: the navigation display frame — its element chain and header,
// services, view gating, the update phase, the canvas cycle and the helpers
// its item groups share.
#include "mfd/mfd.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "draw/draw.h"
#include "host/inputs.h"
#include "host/num.h"
#include "host/services.h"
#include "host/simvars.h"
#include "host/units.h"
#include "module/common.h"
#include "module/display.h"
#include "module/elements.h"
#include "module/gauges.h"

namespace {

using module::px;

module::GraphicsLib lib;
host::PubUInt screen_mode{"mcp_screen_mode"};
host::PubUInt vor1_needle{"mcp_show_vor1_needle"};
host::PubUInt vor2_needle{"mcp_show_vor2_needle"};
host::PubUInt range_nm{"mcp_map_escala"};
host::PubDouble map_scale{"mcp_escala_mapa"};
host::PubInt show_hdg{"ap_show_hdg"};
host::Binding* const kBindings[] = {&screen_mode, &vor1_needle, &vor2_needle,
                                    &range_nm,    &map_scale,   &show_hdg};

// Kept between frames: the update part.
mfd::Inputs inputs;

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

module::CoveredCanvas chain = module::covered_canvas(mfd::kCanvas, mfd::BACKGROUND_PICTURE);
constinit module::Links<module::COVERED_LENGTH> links = module::covered_links(chain);

Element* root() { return &chain.background.header; }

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
    host::refresh(mfd::kSimInputs, host::Phase::Update);
    mfd::Inputs& in = inputs;
    in.tat = mfd::to_f32(host::sv_val(host::TAT_C_X256) * 256);
    in.mach = mfd::to_f32(host::sv_val(host::MACH_X20480) * host::MACH_PER_RAW);
    in.tas = true_airspeed(in.mach, in.tat);
    float brg = mfd::to_f32(host::sv_val(host::HEADING_DEG) + host::sv_val(host::NAV2_BEARING_DEG));
    if (brg > 360) brg -= 360;  // once: a bearing of exactly 360 stays 360
    in.brg2 = brg;
    in.xtk = mfd::to_f32(host::sv_val(host::GPS_CROSS_TRACK_M) * host::NM_PER_METRE);
    const double scale = map_scale.get();
    in.map_scale = mfd::to_f32(scale);
    in.plan_scale = mfd::to_f32(scale * 0.725);
}

// What the frame reads: the values the update's refresh left, the
// selections, and the named values the map format's table shows.
void read_inputs(mfd::Inputs& in) {
    for (const host::SimInput& v : mfd::kSimInputs) in.keep(v);
    // The selections as the signed values of their bits: the formats and
    // pointers refuse what lies outside their tables.
    in.format = static_cast<int32_t>(screen_mode.get());
    in.course_source = static_cast<int32_t>(vor1_needle.get());
    in.second_source = static_cast<int32_t>(vor2_needle.get());
    in.range = range_nm.get();
    in.show_hdg = show_hdg.get();
    if (in.format == mfd::MAP) mfd::read_progress_table(in);
}

void pre_draw(GaugeHeader* gauge) {
    if (gated(gauge)) return;
    module::CanvasFrame c;
    if (!module::canvas_begin(root(), mfd::kCanvas, c)) return;
    read_inputs(inputs);
    mfd::Frame f(c, inputs);
    f.g.Clear(module::TEXT_BOX_CLEAR);

    // Items outside the four formats still centre on the compass column.
    const int32_t format = inputs.format;
    const Geometry& geo = kGeometry[format >= mfd::ROSE && format <= mfd::PLAN ? format : mfd::ROSE];
    f.R = px(geo.r * f.sy);
    f.cx = px(geo.cx * f.sx);
    f.cy = px(geo.cy * f.sy);
    f.heading = inputs[host::HEADING_DEG];

    mfd::draw_format(f);
    mfd::draw_common_items(f);
    module::canvas_end(c);
}

}  // namespace

namespace mfd {

Frame::Frame(const module::DesignFrame& canvas, const Inputs& inputs)
    : module::DisplayFrame(canvas),
      in(inputs),
      label_font_vector(family, to_f32(13 * canvas.sx)),
      display_font(gdi_font(15, 6, 100)),
      label_font(gdi_font(14, 6, 100)) {
    use_font(display_font);
}

double Inputs::serv(const char* name) const {
    for (size_t i = 0; i < NAMED_COUNT; ++i)
        if (std::strcmp(kNamedInputs[i], name) == 0) return named[i];
    return 0;
}

const host::InputDecl& input_decl() {
    static const host::InputDecl decl = host::declare_inputs("MFD", kSimInputs, kBindings, kNamedInputs);
    return decl;
}

float deg(double degrees) { return to_f32(std::fmod(degrees, 360.0)); }

int text_width(const Frame& f, const std::string& s) { return module::text_size(f, s).cx; }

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

namespace {

void HOST_CALL mfd_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        default:
            module::display_service(service, lib, mfd::input_decl());
            break;
    }
}

module::PopupMouse mouse = module::popup_mouse<module::GATE_MFD>(mfd::kCanvas.width, mfd::kCanvas.height);

}  // namespace

GaugeHeader mfd_header = links.header(module::G_MFD, mouse.rows, mfd_callback);
