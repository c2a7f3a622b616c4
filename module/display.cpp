/*
 * Takes a display from binding its inputs to a finished frame. Panel services drive the set-up and
 * the graphics library's lifetime, with the token kept in the display's own GraphicsLib. For a
 * frame, the gate weighs the placement string against the visible windows, and the canvas pair
 * hands out a scaled device context, then clears the on-screen bit.
 */
#include "module/display.h"

#include <cstring>

#include "draw/draw.h"
#include "host/num.h"
#include "host/services.h"
#include "module/common.h"

namespace module {
namespace {

bool begins(const char* param, const char* prefix, size_t n) {
    return param && std::strncmp(param, prefix, n) == 0;
}

}  // namespace

// A gauge without parameters is not gated. A "vc" placement draws only while the windows it tests
// are closed, one with the display's own string only while the pop-up is open, and a "dp" one only
// while the main panel shows and the pop-up does not.
bool view_gated(const GaugeHeader* gauge, const ViewGate& gate) {
    const char* p = gauge ? gauge->parameters : nullptr;
    if (!p) return false;
    const bool main = host::window_visible(host::WINDOW_MAIN_PANEL);
    const bool popup = host::window_visible(gate.popup_window);
    if (begins(p, "vc", 2) && (main || (!gate.vc_tests_main_only && popup))) return true;
    if (begins(p, gate.own, 3) && !popup) return true;
    if (begins(p, "dp", 2) && popup) return true;
    if (begins(p, "dp", 2) && !main) return true;
    return false;
}

void graphics_start(GraphicsLib& lib) {
    // A second start would overwrite the token that the shutdown needs.
    if (lib.started) return;
    draw::GdiplusStartup(&lib.token);
    lib.started = true;
}

void graphics_stop(GraphicsLib& lib) {
    if (!lib.started) return;
    draw::GdiplusShutdown(lib.token);
    lib.started = false;
    lib.token = 0;
}

void initialize_inputs(const host::InputDecl& inputs) {
    host::find_draw_recorder();
    for (size_t i = 0; i < inputs.published_count; ++i) inputs.published[i]->bind();
    for (size_t i = 0; i < inputs.named_count; ++i) host::named_register(inputs.named[i]);
}

void display_service(int32_t service, GraphicsLib& lib, const host::InputDecl& inputs) {
    if (service == PANEL_SERVICE_PRE_INITIALIZE) initialize_inputs(inputs);
    if (service == PANEL_SERVICE_CONNECT_TO_WINDOW) graphics_start(lib);
    if (service == PANEL_SERVICE_DISCONNECT) graphics_stop(lib);
}

bool canvas_size(const StaticImage& canvas, int& width, int& height) {
    for (const PictureRecord* p : {canvas.pictures.final_picture, canvas.pictures.source_picture}) {
        if (!p) continue;
        // The first record present decides: an empty final picture fails here without trying the
        // source picture.
        if (p->size.x <= 0 || p->size.y <= 0) return false;
        width = p->size.x;
        height = p->size.y;
        return true;
    }
    return false;
}

bool canvas_begin(Element* root, const CanvasRow& row, CanvasFrame& out) {
    Element* e = element_at(root, row.index);
    if (!e || e->kind != ELEMENT_STATIC_IMAGE) return false;
    // The cast relies on the kind test above and on the header standing at the start of
    // StaticImage.
    const auto* canvas = reinterpret_cast<const StaticImage*>(e);
    int width = 0, height = 0;
    if (!canvas->dc || !canvas_size(*canvas, width, height)) return false;
    // Nothing is written to the frame before every check has passed, so a fresh frame keeps its
    // null element on failure and canvas_end leaves it alone.
    out.element = e;
    out.dc = canvas->dc;
    out.W = width;
    out.H = height;
    out.sx = out.W * row.inv_width;
    out.sy = out.H * row.inv_height;
    return true;
}

void canvas_end(CanvasFrame& frame) {
    if (frame.element) frame.element->image_flags &= ~IMAGE_ON_SCREEN;
}

int32_t px(double value) { return host::trunc_i32(value); }

}  // namespace module
