// PFD: the primary flight display frame — its element chain and header,
// services, view gating, the values of the update phase, the frame context
// and the upper canvas's layer order.
#include "pfd/pfd.h"

#include <iterator>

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

namespace pfd {

namespace {

using module::px;

// The host drives this display through pfd_callback, which sends the pre-update and pre-draw
// services to the two handlers here and passes the rest to display_service. Pre-update refreshes
// the sim variables and stores the slower values in the shared `inputs`. Pre-draw adds the values
// of the current frame, then paints the upper and the lower canvas from that one struct. The
// element chain and pfd_header at the end tie the images, mouse area and callback together.
module::GraphicsLib lib;
host::PubUInt pfd_dh{"pfd_dh"};
host::PubInt pfd_baro_press{"pfd_baro_press"};
host::PubInt ap_activ_vnav{"ap_activ_vnav"};
host::Binding* const kBindings[] = {&pfd_dh, &pfd_baro_press, &ap_activ_vnav};

// Kept between frames: the update part and the take-off speeds.
Inputs inputs;

struct Chain {
    StaticImage background, upper, lower;
    IconImage cover;
} chain = {
    module::stat(BACKGROUND_PICTURE, 0, 0),
    module::canvas_image(kUpperCanvas),
    module::canvas_image(kLowerCanvas),
    module::icon_var(BACKGROUND_PICTURE, 2, 0, 0, host::DISPLAY_POWER),  // blanking cover
};

// constinit lets the links hold addresses of the chain members but not read their contents, so
// they are ready before any dynamic initialisation.
constinit module::Links<CHAIN_LENGTH> links = module::Links<CHAIN_LENGTH>()
    .add(BACKGROUND_IMAGE, chain.background)
    .add(UPPER, chain.upper)
    .add(LOWER, chain.lower)
    .add(COVER, chain.cover);

Element* root() { return &chain.background.header; }

// The Always inputs are refreshed ahead of the gate because other gauges read them without
// refreshing, even while this view is gated. The Update refresh must come before
// read_update_inputs, which takes what it left; a gated call leaves `inputs` as it was.
void pre_update(GaugeHeader* gauge) {
    host::refresh(kSimInputs, Phase::Always);
    if (module::view_gated(gauge, module::GATE_PFD)) return;
    host::refresh(kSimInputs, Phase::Update);
    read_update_inputs(inputs, pfd_dh, pfd_baro_press);
}

// Layer 3: the tapes' near-black backgrounds, on whole pixels.
void draw_tape_backgrounds(Frame& f) {
    SmoothingOff off(f.g);
    const Tapes& t = module::per_size<Tapes>(f);
    f.g.FillRectangle(f.near_black, 0, t.top, t.speed_width, t.height);
    f.g.FillRectangle(f.near_black, t.altitude_left, t.top, t.altitude_width, t.height);
}

// Layer 11: the bands that hide the tapes above y = 40 and below H - 20.
void draw_masking_bands(Frame& f) {
    SmoothingOff off(f.g);
    // At scale 1 with H = 197, the bands cover y 0 to 40 and 177 to 199, slightly past the bottom
    // edge.
    f.g.FillRectangle(f.near_black, 0, 0, px(f.W + f.sx), f.y(40));
    f.g.FillRectangle(f.near_black, 0, px(f.H - 20 * f.sy), px(f.W + f.sx), f.y(22));
}

// Later calls paint over earlier ones. The masking bands must follow both tapes, yet precede the
// readouts: the Mach number, for one, ends at y = 40, inside the upper band, and would be hidden.
void draw_upper_canvas(const Inputs& in) {
    module::CanvasFrame canvas;
    if (!module::canvas_begin(root(), kUpperCanvas, canvas)) return;
    {
        Frame f(canvas, 110);
        f.g.Clear(module::NEAR_BLACK);
        draw_sphere(f, in);
        draw_tape_backgrounds(f);
        draw_attitude_symbol(f);
        if (in.fd_on) draw_flight_director(f, in);
        draw_bank_pointer(f, in);
        draw_speed_tape(f, in);
        draw_altitude_scale(f, in);
        draw_speed_index(f, in);
        draw_altitude_readout(f, in);
        draw_masking_bands(f);
        draw_annunciations(f, in);
        draw_bank_scale(f);
        draw_deviation_scales(f, in);
        draw_readouts(f, in);
        module::canvas_end(canvas);
    }
}

// One read_inputs call serves both canvases, so they show the same values within a frame.
void pre_draw(GaugeHeader* gauge) {
    if (module::view_gated(gauge, module::GATE_PFD)) return;
    read_inputs(inputs, ap_activ_vnav);
    draw_upper_canvas(inputs);
    draw_lower_canvas(root(), inputs);
}

}  // namespace

const host::InputDecl& input_decl() {
    // Built on the first call and shared by later ones.
    static const host::InputDecl decl = host::declare_inputs("PFD", kSimInputs, kBindings, kNamedInputs);
    return decl;
}

// ---- frame context ---------------------------------------------------------------

Tapes::Tapes(const module::DesignFrame& f)
    : speed_tick(f.x(36)),
      speed_half_tick(f.x(39)),
      speed_line(f.x(42)),
      speed_edge(f.x(43)),
      altitude_tick_left(px(f.W - 35 * f.sx)),
      altitude_tick_right(px(f.W - 29 * f.sx)),
      speed_width(f.x(64)),
      altitude_left(px(f.W - 64 * f.sx)),
      altitude_width(f.x(75)),
      top(f.y(20)),
      height(f.y(177)),
      drum_left(px(f.W - 65 * f.sx)),
      drum_width(f.x(30)) {
    // The same truncated centre as Frame's yc on the upper canvas. At scale 1 with H = 197 it is
    // 110, so the drum window runs from 95 to 125 and the lower mask is 72 high, ending at 197.
    const int yc = px(110 * f.sy);
    drum_top = px(yc - 15 * f.sy);
    drum_bottom = px(yc + 15 * f.sy);
    drum_bottom_height = px(f.H - yc - 15 * f.sy);
}

Frame::Frame(const module::DesignFrame& canvas, double yc_design)
    : module::DisplayFrame(canvas),
      xc(px(137 * canvas.sx)),
      yc(px(yc_design * canvas.sy)),
      large(arial, to_f32(18 * canvas.sx), draw::FontStyleBold),
      tape(arial, to_f32(15 * canvas.sx)),
      small(arial, to_f32(13 * canvas.sx)),
      text_font(gdi_font(15, 6, 100)) {
    // GDI text drawn afterwards uses this font, so code that selects another must put it back.
    use_font(text_font);
}

draw::RectF measure(Frame& f, const std::wstring& text, const draw::Font& font) {
    return module::measure_vector(f.g, f, text.data(), static_cast<int>(text.size()), font);
}

void draw_text(Frame& f, const std::wstring& text, const draw::Font& font, double x,
               double y, const draw::SolidBrush& brush) {
    f.g.DrawString(text.data(), static_cast<int>(text.size()), font,
                   draw::PointF{to_f32(x), to_f32(y)}, brush);
}

namespace {

void HOST_CALL pfd_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_UPDATE:
            pre_update(gauge);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        default:
            module::display_service(service, lib, input_decl());
            break;
    }
}

// 324 is the height of the two stacked canvases, 197 + 127.
module::PopupMouse mouse = module::popup_mouse<module::GATE_PFD>(274, 324);

}  // namespace
}  // namespace pfd

GaugeHeader pfd_header = pfd::links.header(module::G_PFD, pfd::mouse.rows, pfd::pfd_callback);
