// EIC: the engine indication and crew alerting display frame — its element
// chain and header, services, view gating, the canvas cycle, the frame's
// drawing objects and the page dispatch on eic_modo.
#include "eicas/eicas.h"

#include <iterator>

#include "draw/draw.h"
#include "host/inputs.h"
#include "host/services.h"
#include "module/common.h"
#include "module/display.h"
#include "module/elements.h"
#include "module/gauges.h"

namespace eicas {

// Members are initialised in the order the header declares them, not the order listed here, so
// family must stay declared ahead of vector_font, which is built from it. The vector font scales
// with the canvas: at sx = 2 it is 30 pixels.
Frame::Frame(const module::DesignFrame& canvas, const Inputs& inputs)
    : module::DisplayFrame(canvas),
      in(inputs),
      family(L"Arial"),
      vector_font(family, to_f32(15 * canvas.sx), draw::FontStyleRegular),
      white1(WHITE, 1),
      white2(WHITE, 2),
      green1(GREEN, 1),
      green2(GREEN, 2),
      green6(GREEN, 6),
      red1(RED, 1),
      yellow1(YELLOW, 1),
      blue1(BLUE, 1),
      blue2(BLUE, 2),
      background_brush(BACKGROUND),
      green_brush(GREEN),
      cyan_brush(CYAN),
      large_font(gdi_font(17, 7, 400)),
      medium_font(gdi_font(16, 6, 100)),
      small_font(gdi_font(13, 5, 100)) {}

}  // namespace eicas

namespace {

module::GraphicsLib lib;
host::PubUInt eic_modo{"eic_modo"};
host::Binding* const kBindings[] = {&eic_modo};

// Gives a page without inputs a real function to call, so pre_draw need not test read for null.
void read_nothing(eicas::Inputs&) {}

// The two run as a pair on the same Inputs: draw gets them const and can look nothing up, so
// whatever it shows must be looked up in read.
struct Page {
    eicas::ReadFn read;
    eicas::PageFn draw;
};

// One page per eic_modo value; anything outside the table leaves the
// canvas cleared.
constexpr Page kPages[] = {
    {eicas::read_primary_page, eicas::primary_page},                  // 0
    {eicas::read_status_page, eicas::status_page},                    // 1
    {eicas::read_ecs_page, eicas::ecs_page},                          // 2
    {eicas::read_hydraulic_page, eicas::hydraulic_page},              // 3
    {eicas::read_electrical_page, eicas::electrical_page},            // 4
    {eicas::read_fuel_page, eicas::fuel_page},                        // 5
    {eicas::read_flight_controls_page, eicas::flight_controls_page},  // 6
    {read_nothing, eicas::anti_ice_page},                             // 7
    {eicas::read_doors_page, eicas::doors_page},                      // 8
};

// Outlives the frames, which hold only a reference to it. One copy serves all the pages.
eicas::Inputs inputs;

// Null for a mode outside the table: 8 gives the doors page, 9 gives null. A published 0xFFFFFFFF
// arrives as -1, which the test for negatives catches.
const Page* page(int32_t mode) {
    return mode < 0 || mode >= static_cast<int32_t>(std::size(kPages)) ? nullptr : &kPages[mode];
}

// The chain, the links made from it and the header made from the links refer to one another, so
// keep them in this order and at namespace scope.
module::CoveredCanvas chain = module::covered_canvas(eicas::kCanvas, 5397);
constinit module::Links<module::COVERED_LENGTH> links = module::covered_links(chain);

Element* root() { return &chain.background.header; }

// Draws one frame: gate, open the canvas, choose the page, read its inputs, draw, close. Both
// early returns come before anything is read or drawn, and canvas_end runs only after a
// canvas_begin that succeeded.
void pre_draw(GaugeHeader* gauge) {
    if (module::view_gated(gauge, module::GATE_EIC)) return;
    module::CanvasFrame c;
    if (!module::canvas_begin(root(), eicas::kCanvas, c)) return;
    // Read as the signed value of its bits: the table refuses what lies outside.
    const Page* p = page(static_cast<int32_t>(eic_modo.get()));
    // Has to come before the draw, which works from the stored values.
    if (p) p->read(inputs);
    {
        // Built on c, so it can exist only once the canvas is open. The inner braces end its life
        // right after canvas_end, not before it.
        eicas::Frame f(c, inputs);
        f.g.Clear(eicas::BACKGROUND);
        if (p) {
            f.g.Clear(eicas::BACKGROUND);
            p->draw(f);
        }
        module::canvas_end(c);
    }  // the frame's objects are deleted here
}

}  // namespace

const host::InputDecl& eicas::input_decl() {
    // Built on the first call and kept, so each caller gets the same declaration.
    static const host::InputDecl decl = host::declare_inputs("EIC", kSimInputs, kBindings);
    return decl;
}

namespace {

// Handles the two services that need the view gate and passes the others to the shared display
// code with this gauge's library and declaration.
void HOST_CALL eic_callback(GaugeHeader* gauge, int32_t service, uint32_t) {
    switch (service) {
        case PANEL_SERVICE_PRE_UPDATE:
            (void)module::view_gated(gauge, module::GATE_EIC);
            break;
        case PANEL_SERVICE_PRE_DRAW:
            pre_draw(gauge);
            break;
        default:
            module::display_service(service, lib, eicas::input_decl());
            break;
    }
}

module::PopupMouse mouse = module::popup_mouse<module::GATE_EIC>(eicas::kCanvas.width, eicas::kCanvas.height);

}  // namespace

// Outside the unnamed namespace so that other source files can link to it. It ties together the
// element links, the mouse rows and the callback, and so comes after them.
GaugeHeader eic_header = links.header(module::G_EIC, mouse.rows, eic_callback);
