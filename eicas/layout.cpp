// EIC text placement and boxes. Texts are placed by their top-left corner on
// an opaque box of the text background colour; centring and right alignment
// use the width measured with the current font.
#include <string>

#include "eicas/eicas.h"
#include "host/num.h"

namespace eicas {

TextBox put_text(Frame& f, const std::string& text, int32_t x, Across across, int32_t y,
                 Along along) {
    const draw::SIZE s = module::text_size(f, text);
    TextBox b;
    b.w = s.cx;
    b.h = s.cy;
    // In doubles, then saturated: a text of a huge value can be very wide.
    double left = x;
    if (across == Across::Centre) left -= s.cx / 2;
    if (across == Across::Right) left -= s.cx;
    b.x = host::trunc_i32(left);
    b.y = along == Along::Bottom ? host::trunc_i32(static_cast<double>(y) - s.cy) : y;
    module::text(f, b.x, b.y, text);
    return b;
}

void text_colour(Frame& f, draw::COLORREF colour) { draw::SetTextColor(f.dc, colour); }

void use_font(Frame& f, const TextFont& font) { f.use_font(font); }

void page_title(Frame& f, const char* title, const TextFont& font) {
    use_font(f, font);
    text_colour(f, TEXT_BLUE);
    put_text(f, title, f.W / 2, Across::Centre, 0);
}

void box_around(Frame& f, const draw::Pen& pen, const TextBox& text) {
    const int32_t left = host::trunc_i32(text.x - 2 * f.sx);
    const int32_t width = host::trunc_i32(text.w + 4 * f.sx);
    f.g.DrawRectangle(pen, static_cast<float>(left), static_cast<float>(text.y),
                      static_cast<float>(width), static_cast<float>(text.h));
}

void box(Frame& f, const draw::Pen& pen, double x, double y, double w, double h) {
    f.g.DrawRectangle(pen, static_cast<float>(f.x(x)), static_cast<float>(f.y(y)),
                      static_cast<float>(f.x(w)), static_cast<float>(f.y(h)));
}

}  // namespace eicas
