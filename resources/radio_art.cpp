// Art of the radio tuning panel: the day and lit faces, the audio indicator
// arrows, the COM selector knob and the side lamp.
#include <cmath>

#include "resources/art.h"

namespace resources::art {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFaceW = 186, kFaceH = 275;

enum class Shape { LineKey, AudioButton, TuningKnob, SelectorKnob, SideKey, Display };

struct Control {
    Box box;  // the mouse area; the tuning knob's box is the union of its areas
    Shape shape;
    const char* label;
    Place place;
};

// Controls of the face, in the order of the panel's mouse areas, then the
// one key drawn for symmetry that has no area.
const Control kControls[] = {
    {{155, 255, 16, 16}, Shape::SideKey, nullptr, Place::None},
    {{5, 57, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{162, 57, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{5, 98, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{162, 98, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{5, 41, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{162, 41, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{162, 84, 20, 11}, Shape::LineKey, nullptr, Place::None},
    {{143, 162, 28, 29}, Shape::TuningKnob, "TUNE", Place::Left},
    {{72, 211, 18, 18}, Shape::AudioButton, "COM 1", Place::Above},
    {{100, 211, 18, 18}, Shape::AudioButton, "COM 2", Place::Above},
    {{81, 245, 27, 27}, Shape::SelectorKnob, nullptr, Place::None},
    {{20, 250, 18, 18}, Shape::AudioButton, "NAV 1", Place::Above},
    {{46, 250, 18, 18}, Shape::AudioButton, "NAV 2", Place::Above},
    {{126, 221, 18, 18}, Shape::AudioButton, "ADF", Place::Above},
    {{125, 250, 18, 18}, Shape::AudioButton, "MKR", Place::Above},
    {{21, 221, 18, 18}, Shape::AudioButton, "DME", Place::Above},
    {{34, 19, 119, 146}, Shape::Display, nullptr, Place::None},
    {{5, 84, 20, 11}, Shape::LineKey, nullptr, Place::None},
};

// Icons that sit on the face: the audio indicators (one per audio button,
// same order as above), the COM selector knob and the side lamp.
const Box kAudioArrows[] = {{76, 214, 10, 10}, {104, 214, 10, 10}, {24, 254, 10, 10},
                            {51, 254, 10, 10}, {130, 224, 10, 10}, {129, 254, 10, 10},
                            {24, 224, 10, 10}};
constexpr Box kSelectorIcon{81, 243, 28, 28};
constexpr Box kSideLamp{153, 244, 19, 10};
constexpr Box kDisplay{34, 19, 119, 146};

constexpr double kLabelSize = 7;
constexpr uint32_t kAudioCap = 0x2C2E31;

void audio_cap(cairo_t* cr, Box b) {
    fill_rect(cr, b.x, b.y, b.w, b.h, 0x0E0F10);
    const Box cap{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
    fill_rect(cr, cap.x, cap.y, cap.w, cap.h, kAudioCap);
    bevel(cr, cap, 0x505459, 0x161718);
}

void audio_arrow(cairo_t* cr, double cx, double cy, bool tilted) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (tilted) cairo_rotate(cr, kPi / 4);
    set_color(cr, tilted ? 0xFFFFFF : 0xA8ACB0);
    cairo_rectangle(cr, -1, -1, 2, 5);
    cairo_fill(cr);
    cairo_move_to(cr, 0, -4.5);
    cairo_line_to(cr, 3.5, -0.5);
    cairo_line_to(cr, -3.5, -0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The COM selector, a small rotary knob pointing at 1 (left) or 2 (right).
void selector_knob(cairo_t* cr, Box icon, bool to2, bool lit) {
    knob(cr, icon.cx(), icon.cy(), 12.5, to2 ? 40 : -40, lit);
}

void side_lamp(cairo_t* cr, Box b, int state) {
    fill_rect(cr, b.x, b.y, b.w, b.h, 0x0B0C0D);
    bevel(cr, b, 0x3C3F43, 0x050505);
    constexpr double size = 8;
    const double w1 = text_width(cr, "1", size), ws = text_width(cr, "/", size);
    const double w2 = text_width(cr, "2", size);
    const double x = std::round(b.cx() - (w1 + ws + w2 + 2) / 2), y = b.y + b.h - 2;
    constexpr uint32_t dim = 0x4A4E52, on = 0x4CFF6A;
    text_color(cr, "1", x, y, size, Align::Left, state == 1 ? on : dim);
    text_color(cr, "/", x + w1 + 1, y, size, Align::Left, dim);
    text_color(cr, "2", x + w1 + ws + 2, y, size, Align::Left, state == 2 ? on : dim);
}

// Everything of the face except the icons that move; the icon painters
// crop from this so that their corners match the paint around them.
void face(cairo_t* cr, const Palette& p) {
    panel_base(cr, kFaceW, kFaceH, p);

    // Bezel around the display.
    const Box bezel{kDisplay.x - 3, kDisplay.y - 3, kDisplay.w + 6, kDisplay.h + 6};
    fill_rect(cr, bezel.x - 1, bezel.y - 1, bezel.w + 2, bezel.h + 2, p.paint_dark);
    fill_rect(cr, bezel.x, bezel.y, bezel.w, bezel.h, 0x1A1B1D);
    bevel(cr, bezel, 0x0C0C0D, 0x3E4145);
    engrave(cr, 4, 198, kFaceW - 5, 198, p);
}

}  // namespace

void paint_radio_face(cairo_t* cr, int, int, int look) {
    const bool lit = look == static_cast<int>(Look::Lit);
    const Palette& p = palette(lit ? Look::Lit : Look::Day);
    face(cr, p);

    for (const Control& c : kControls) {
        const Box& b = c.box;
        switch (c.shape) {
        case Shape::LineKey: {
            push_button(cr, b, p, false, lit);
            // Short lead from the key to the display edge.
            const bool left = b.x < kDisplay.x;
            const double x0 = left ? b.x + b.w : kDisplay.x + kDisplay.w + 3;
            const double x1 = left ? kDisplay.x - 4 : b.x - 1;
            fill_rect(cr, x0, std::floor(b.cy()), x1 - x0, 1, p.legend);
            break;
        }
        case Shape::AudioButton:
            audio_cap(cr, b);
            break;
        case Shape::TuningKnob:
            dual_knob(cr, 157, 177, 12, 6.5, lit);
            break;
        case Shape::SelectorKnob:
            selector_knob(cr, kSelectorIcon, false, lit);
            text(cr, "1", kSelectorIcon.x - 3, kSelectorIcon.y + 7, kLabelSize + 1, Align::Right, p);
            text(cr, "2", kSelectorIcon.x + kSelectorIcon.w + 3, kSelectorIcon.y + 7, kLabelSize + 1,
                 Align::Left, p);
            break;
        case Shape::SideKey:
            side_lamp(cr, kSideLamp, 0);
            push_button(cr, b, p, false, lit);
            break;
        case Shape::Display:
            // A drawn canvas covers the display; keep it near-black beneath.
            fill_rect(cr, b.x, b.y, b.w, b.h, kNearBlack);
            break;
        }
        if (c.label) place_label(cr, c.label, c.box, c.place, kLabelSize, p, 3);
    }
    for (const Box& a : kAudioArrows) audio_arrow(cr, a.cx(), a.cy(), false);
}

void paint_radio_audio_arrow(cairo_t* cr, int w, int h, int tilted) {
    fill_rect(cr, 0, 0, w, h, kAudioCap);
    audio_arrow(cr, w / 2.0, h / 2.0, tilted != 0);
}

void paint_radio_com_selector(cairo_t* cr, int, int, int variant) {
    const bool to2 = variant & 1, lit = variant & 2;
    cairo_translate(cr, -kSelectorIcon.x, -kSelectorIcon.y);
    face(cr, palette(lit ? Look::Lit : Look::Day));
    selector_knob(cr, kSelectorIcon, to2, lit);
}

void paint_radio_side_lamp(cairo_t* cr, int w, int h, int state) { side_lamp(cr, {0, 0, w, h}, state); }

}  // namespace resources::art
