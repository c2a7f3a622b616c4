/*
 * Sets up the drawing context a display paints a frame with, and the text and line helpers that
 * work on it. GDI text goes straight to the device context in the selected font, while lines and
 * vector text go through the GDI+ graphics made on that same context. A display makes a font with
 * gdi_font and selects it with use_font before it measures or draws GDI text.
 */
#include "module/frame.h"

namespace module {

namespace {

// The size is compared before the cast, so an oversized string gives 0x7FFFFFFF rather than a
// negative count. For 5 characters, lengths of -1 and 9 both give 5, and 3 gives 3.
int clip_length(const std::string& text, int length) {
    const int n = text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(text.size());
    return (length < 0 || length > n) ? n : length;
}

}  // namespace

draw::HFONT create_gdi_font(double height, double width, int weight, double sx, double sy) {
    return draw::CreateFontA(px(height * sy), px(width * sx), 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 16,
                             "Arial");
}

GdiFont::~GdiFont() {
    if (handle) draw::DeleteObject(handle);
}

DisplayFrame::DisplayFrame(const DesignFrame& canvas, int smoothing, draw::COLORREF text_box)
    : DesignFrame(canvas), g(canvas.dc) {
    g.SetSmoothingMode(smoothing);
    g.SetTextRenderingHint(draw::TextRenderingHintAntiAlias);
    draw::SetBkColor(dc, text_box);
}

DisplayFrame::~DisplayFrame() {
    // The members, fonts_ among them, are destroyed after this body, and a GDI font should not be
    // deleted while a device context still has it selected.
    if (font_changed_) draw::SelectObject(dc, previous_font_);
}

const GdiFont& DisplayFrame::gdi_font(double height, double width, int weight) {
    GdiFont& font = fonts_[font_count_++];  // the displays make at most kFonts
    font.handle = create_gdi_font(height, width, weight, sx, sy);
    return font;
}

void DisplayFrame::use_font(const GdiFont& font) {
    const draw::HFONT previous = draw::SelectObject(dc, font.handle);
    // Only the first call keeps what was selected; on later calls that is a font set by this
    // frame, not the one to put back.
    if (!font_changed_) previous_font_ = previous;
    font_changed_ = true;
}

draw::SIZE text_size(const DesignFrame& f, const std::string& s, int length) {
    draw::SIZE size;
    draw::GetTextExtentPoint32A(f.dc, s.data(), clip_length(s, length), &size);
    return size;
}

void text(const DesignFrame& f, int x, int y, const std::string& s, int length) {
    draw::TextOutA(f.dc, x, y, s.data(), clip_length(s, length));
}

void text(const DesignFrame& f, draw::COLORREF colour, int x, int y, const std::string& s, int length) {
    draw::SetTextColor(f.dc, colour);
    text(f, x, y, s, length);
}

draw::RectF measure_vector(draw::Graphics& g, const DesignFrame& frame, const wchar_t* text, int n,
                           const draw::Font& font) {
    const draw::RectF layout{0, 0, host::to_f32(100 * frame.sx), host::to_f32(100 * frame.sy)};
    return g.MeasureString(text, n, font, layout);
}

void line(draw::Graphics& g, const draw::Pen& pen, double x1, double y1, double x2, double y2) {
    g.DrawLine(pen, static_cast<float>(px(x1)), static_cast<float>(px(y1)),
               static_cast<float>(px(x2)), static_cast<float>(px(y2)));
}

void line_unsnapped(draw::Graphics& g, const draw::Pen& pen, double x1, double y1, double x2,
                    double y2) {
    g.DrawLine(pen, host::to_f32(x1), host::to_f32(y1), host::to_f32(x2), host::to_f32(y2));
}

void turn(draw::Graphics& g, double cx, double cy, double degrees) {
    g.TranslateTransform(host::to_f32(cx), host::to_f32(cy));
    g.RotateTransform(host::to_f32(degrees));
}

}  // namespace module
