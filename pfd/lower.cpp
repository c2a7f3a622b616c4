// PFD lower canvas: the canvas cycle of its chain index, its frame objects and
// its layer order. The compass rose and course deviation are in rose.cpp,
// the navigation blocks and vertical speed scale in nav_blocks.cpp.
#include "draw/draw.h"
#include "module/display.h"
#include "pfd/pfd.h"

namespace pfd {

using module::px;

LowerFrame::LowerFrame(const module::DesignFrame& canvas)
    : Frame(canvas, 84),  // yc: the rose centre
      R(px(70 * canvas.sy)),
      marker_font(gdi_font(17, 7, 400)) {}

void draw_lower_canvas(Element* root, const Inputs& in) {
    module::CanvasFrame canvas;
    if (!module::canvas_begin(root, kLowerCanvas, canvas)) return;
    LowerFrame f(canvas);
    f.g.Clear(module::TEXT_BOX_CLEAR);
    draw_fixed_marks(f);
    draw_rose(f, in);
    draw_heading_bug(f, in);
    draw_aircraft_symbol(f);
    draw_course_pointer(f, in);
    draw_marker(f, in);
    draw_source_block(f, in);
    draw_receiver2_block(f, in);
    draw_vertical_speed(f, in);
    module::canvas_end(canvas);
}

}  // namespace pfd
