// The frame toolkit every drawn display uses (PFD, MFD, EIC and the RADIO
// display): the canvas's design scale, the shared palette named by use, the
// GDI font factory, GDI text, lines, the scoped saver of the drawing state
// and the one turn about a centre. What a display has of its own (its fonts,
// its pens, the MFD's gating order) stays in its own frame.
#pragma once

#include <cstdint>
#include <string>

#include "draw/draw.h"
#include "host/num.h"
#include "module/display.h"

namespace module {

// ---- palette ----------------------------------------------------------------

// Shapes (0xAARRGGBB, always opaque).
inline constexpr draw::ARGB NEAR_BLACK = 0xFF030303;  // backgrounds and masking fills
// The PFD lower canvas and the MFD clear to the text boxes' colour.
inline constexpr draw::ARGB TEXT_BOX_CLEAR = 0xFF020202;
inline constexpr draw::ARGB WHITE = 0xFFFFFFFF;
inline constexpr draw::ARGB GREEN = 0xFF00FF00;
inline constexpr draw::ARGB MAGENTA = 0xFFFF80FF;
inline constexpr draw::ARGB CYAN = 0xFF00FFFF;
inline constexpr draw::ARGB RED = 0xFFFF0000;
inline constexpr draw::ARGB YELLOW = 0xFFFFFF00;
inline constexpr draw::ARGB BLUE = 0xFF43A7C8;  // EIC synoptic outlines
inline constexpr draw::ARGB BEARING2 = 0xFFFFFF40;  // the MFD's second (VOR 2) pointer, a paler yellow

// GDI texts, drawn on opaque boxes of TEXT_BOX.
inline constexpr draw::COLORREF TEXT_BOX = draw::RGB(2, 2, 2);
// Boxes of the near-black background: the MFD's waypoint labels, the RADIO display.
inline constexpr draw::COLORREF TEXT_BOX_NEAR_BLACK = draw::RGB(3, 3, 3);
inline constexpr draw::COLORREF TEXT_WHITE = draw::RGB(255, 255, 255);
inline constexpr draw::COLORREF TEXT_GREEN = draw::RGB(0, 255, 0);
inline constexpr draw::COLORREF TEXT_MAGENTA = draw::RGB(255, 128, 255);
inline constexpr draw::COLORREF TEXT_CYAN = draw::RGB(128, 255, 255);
inline constexpr draw::COLORREF TEXT_YELLOW = draw::RGB(255, 255, 0);  // cautions, middle marker
inline constexpr draw::COLORREF TEXT_BLUE = draw::RGB(67, 167, 200);  // EIC titles, RADIO standby
inline constexpr draw::COLORREF TEXT_BEARING2 = draw::RGB(255, 255, 64);  // its text block

// ---- GDI fonts ------------------------------------------------------------------

// Arial by cell height and average width in design pixels (height scaled by
// sy, width by sx, both truncated), at a GDI weight.
draw::HFONT create_gdi_font(double height, double width, int weight, double sx, double sy);

// A GDI font owned by the frame that made it, deleted when the frame ends.
struct GdiFont {
    draw::HFONT handle = nullptr;
    GdiFont() = default;
    GdiFont(double height, double width, int weight, double sx, double sy)
        : handle(create_gdi_font(height, width, weight, sx, sy)) {}
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;
    ~GdiFont();
};

// ---- the frame ----------------------------------------------------------------

// The frame every drawn display builds on: the canvas's device context and
// design scale, its graphics context (smoothed unless the display asks
// otherwise) and GDI texts on an opaque box of `text_box`. A display's frame
// adds its pens, brushes, paths and vector fonts as members, then its GDI
// fonts with gdi_font, so that they are made last. At its end the font the
// device context had is selected again, the display's own objects are
// deleted, then the graphics context, then the GDI fonts.
struct DisplayFrame : DesignFrame {
    explicit DisplayFrame(const DesignFrame& canvas, int smoothing = draw::SmoothingModeAntiAlias,
                          draw::COLORREF text_box = TEXT_BOX);
    ~DisplayFrame();
    DisplayFrame(const DisplayFrame&) = delete;
    DisplayFrame& operator=(const DisplayFrame&) = delete;

private:
    static constexpr int kFonts = 3;
    GdiFont fonts_[kFonts];  // before g: deleted after it
    int font_count_ = 0;
    draw::HFONT previous_font_ = nullptr;
    bool font_changed_ = false;

public:
    draw::Graphics g;

    // A GDI font of the frame (at most three), as create_gdi_font makes it.
    const GdiFont& gdi_font(double height, double width, int weight);
    // Selects a font for the frame's GDI texts.
    void use_font(const GdiFont& font);
};

// ---- geometry ---------------------------------------------------------------

// A canvas's recurring shapes in whole pixels, worked out again only when the
// canvas size changes: `Geometry` is made from the frame's design scale.
template <class Geometry>
const Geometry& per_size(const DesignFrame& f) {
    static int w = -1, h = -1;
    static Geometry g;
    if (f.W != w || f.H != h) {
        g = Geometry(f);
        w = f.W;
        h = f.H;
    }
    return g;
}

// ---- GDI text -------------------------------------------------------------------

// The one GDI text call of every display: by its top-left on the opaque text
// box, in the current font, in the current text colour or the one given.
// `length` below 0 takes the whole string, otherwise at most that many
// characters; the count given to GDI saturates at the int range.
void text(const DesignFrame& f, int x, int y, const std::string& s, int length = -1);
void text(const DesignFrame& f, draw::COLORREF colour, int x, int y, const std::string& s,
          int length = -1);
draw::SIZE text_size(const DesignFrame& f, const std::string& s, int length = -1);

// ---- vector text ----------------------------------------------------------------

// The first `n` characters measured in a layout box of 100 x 100 design
// pixels at the origin, as every display measures its vector texts.
draw::RectF measure_vector(draw::Graphics& g, const DesignFrame& frame, const wchar_t* text, int n,
                           const draw::Font& font);

// ---- lines ----------------------------------------------------------------------

// A line between points truncated to whole pixels.
void line(draw::Graphics& g, const draw::Pen& pen, double x1, double y1, double x2, double y2);
// A line between the points as given (single precision): for lines that sit
// between pixels under a turned or shifted transform.
void line_unsnapped(draw::Graphics& g, const draw::Pen& pen, double x1, double y1, double x2,
                    double y2);

// ---- scoped drawing state ---------------------------------------------------------

// Keeps the world transform and smoothing for a scope and puts back what was
// before at its end, so scopes nest.
struct ScopedState {
    explicit ScopedState(draw::Graphics& g) : g_(g) { g_.Save(); }
    ~ScopedState() { g_.Restore(); }
    ScopedState(const ScopedState&) = delete;
    ScopedState& operator=(const ScopedState&) = delete;

private:
    draw::Graphics& g_;
};

// Smoothing off for a scope (frames draw smoothed).
struct SmoothingOff : ScopedState {
    explicit SmoothingOff(draw::Graphics& g) : ScopedState(g) { g.SetSmoothingMode(draw::SmoothingModeNone); }
};
// Smoothing on for a scope inside a SmoothingOff one.
struct SmoothingOn : ScopedState {
    explicit SmoothingOn(draw::Graphics& g) : ScopedState(g) { g.SetSmoothingMode(draw::SmoothingModeAntiAlias); }
};

// Shifts the world transform to (cx, cy), then turns it clockwise by
// `degrees` about that point; both act before what the transform already
// holds. Used inside a ScopedState, which takes it back.
void turn(draw::Graphics& g, double cx, double cy, double degrees);

}  // namespace module
