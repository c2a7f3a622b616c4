// PFD lower canvas: the canvas cycle of chain index 2. It is cleared to its
// background; the compass rose, course deviation, navigation blocks and
// vertical speed scale are drawn into it in their own sources.
#include "draw/draw.h"
#include "module/display.h"
#include "pfd/pfd.h"

namespace pfd {

void draw_lower_canvas(Element* root) {
    module::CanvasFrame canvas;
    if (!module::canvas_begin(root, 2, module::INV_274, module::INV_127, canvas)) return;
    draw::Graphics g(canvas.dc);
    g.SetSmoothingMode(draw::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    Frame f(canvas, g, 84);  // yc: the rose centre
    g.Clear(0xFF020202);
    module::canvas_end(canvas);
}

}  // namespace pfd
