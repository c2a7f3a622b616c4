// What the drawn displays share: view gating by placement, the pop-up
// toggle and the one mouse area that presses it, the services every display
// handles alike (its declared bindings, the graphics library's start and
// stop), and the canvas cycle that hands each frame a device context and its
// scale factors.
#pragma once

#include <cstdint>

#include "host/ids.h"
#include "host/inputs.h"
#include "host/panel.h"
#include "module/common.h"
#include "module/elements.h"

namespace module {

struct ViewGate {
    uint32_t popup_window;   // the display's own pop-up window
    const char* own;         // its own placement string ("pfd", "mfd", "eic", "rad")
    bool vc_tests_main_only; // RADIO: the "vc" rule looks at the main panel only
};

inline constexpr ViewGate GATE_PFD = {host::WINDOW_PFD, "pfd", false};
inline constexpr ViewGate GATE_MFD = {host::WINDOW_MFD, "mfd", false};
inline constexpr ViewGate GATE_EIC = {host::WINDOW_EIC, "eic", false};
inline constexpr ViewGate GATE_RADIO = {host::WINDOW_RADIO, "rad", true};

// True when this placement must skip its display work.
bool view_gated(const GaugeHeader* gauge, const ViewGate& gate);

// A press on a display opens or closes its pop-up.
template <const ViewGate& Gate>
int32_t HOST_CALL toggle_popup(MouseEvent*, uint32_t) {
    host::key_event(host::KEY_TOGGLE_POPUP, Gate.popup_window);
    return 0;
}

// A display's mouse table: one area over the whole gauge, which toggles its
// pop-up.
struct PopupMouse {
    MouseRect rows[4];
};
template <const ViewGate& Gate>
constexpr PopupMouse popup_mouse(int32_t width, int32_t height) {
    return {{mouse_parent(), mouse_area(0, 0, width, height, CURSOR_HAND, toggle_popup<Gate>), mouse_parent_end(),
             mouse_end()}};
}

// Graphics library started flag and token of one display.
struct GraphicsLib {
    bool started = false;
    uintptr_t token = 0;
};
void graphics_start(GraphicsLib& lib);
void graphics_stop(GraphicsLib& lib);

// Initialize: finds the draw recorder and binds what a gauge declares it
// reads (its published variables, then its named ones).
void initialize_inputs(const host::InputDecl& inputs);

// The services every display handles alike, for its callback's default
// case: initialize as above, window connect starts the graphics library,
// disconnect stops it.
void display_service(int32_t service, GraphicsLib& lib, const host::InputDecl& inputs);

// Truncates a scaled design value toward zero to whole pixels.
int32_t px(double value);

// A canvas's device context, pixel size and scale factors. Design
// coordinates scale and truncate toward zero to whole pixels: f.x(42), not
// px(42 * f.sx).
struct DesignFrame {
    draw::Device* dc = nullptr;
    int W = 0, H = 0;
    double sx = 0, sy = 0;

    int32_t x(double design) const { return px(design * sx); }
    int32_t y(double design) const { return px(design * sy); }
};

// One frame's canvas: its element, and its design scale.
struct CanvasFrame : DesignFrame {
    Element* element = nullptr;
};

// A canvas's pixel size as the host gives it, in the first picture record of
// its set; false when there is none or it is empty.
bool canvas_size(const StaticImage& canvas, int& width, int& height);
// Takes the canvas of this row in the chain from `root`; false (draw nothing)
// when there is no such element, it is no static image, or it has no device
// context or size. Scale factors are the pixel size times the row's
// reciprocals (so 197 rows of a 197-row canvas give 0.9999999999999999, not 1).
bool canvas_begin(Element* root, const CanvasRow& row, CanvasFrame& out);
// Marks the canvas as holding a new picture.
void canvas_end(CanvasFrame& frame);

}  // namespace module
