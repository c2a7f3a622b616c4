// Private to the Cairo backend: the two Liberation Sans faces standing in for
// Arial, and their metrics.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace draw::fonts {

// Metrics of the face in design units. Liberation Sans is metric-compatible
// with Arial, so these are also Arial's; they are fixed here rather than read
// from the file so that layout cannot drift with a different build of it.
constexpr double kUnitsPerEm = 2048;
constexpr double kAscent = 1854;       // win ascent: baseline below the cell top
constexpr double kCell = 2288;         // win ascent + win descent: GDI cell height
constexpr double kLineSpacing = 2355;  // ascent + descent + line gap
constexpr double kDescent = 434;       // win descent
// Arial's own average character widths, regular and bold. Liberation's OS/2
// table says 1187 and 1248, which would make width-scaled GDI fonts a
// quarter too narrow.
constexpr double kAverageWidth = 904;
constexpr double kAverageWidthBold = 983;

struct Face {
    cairo_font_face_t* cairo = nullptr;
    std::vector<uint16_t> cmap;     // BMP code point -> glyph index
    std::vector<uint16_t> advance;  // glyph index -> advance in design units
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // every glyph lies within, in ems (y up)
    std::string file;               // where the face was loaded from, and its index there
    int index = 0;

    uint32_t glyph(uint32_t cp) const { return cp < cmap.size() ? cmap[cp] : 0; }
    double advance_of(uint32_t glyph) const { return glyph < advance.size() ? advance[glyph] : 0; }
};

// Loads the faces on first use (see init_fonts); throws std::runtime_error if
// they are missing. The returned faces are immutable and live for the process.
const Face& face(bool bold);
// Font options set explicitly so rendering does not depend on the machine.
const cairo_font_options_t* options();

}  // namespace draw::fonts
