// Device-context text, the part common to every platform: the string is
// decoded, measured and placed by its top-left, culled and recorded here;
// the backend behind draw/gdi.h measures and rasterises.

#include "draw/gdi.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/geometry.h"
#include "draw/text.h"
#include "host/num.h"

namespace draw {
namespace {

bool bad_text(const char* text, int length) { return length < 0 || (!text && length > 0); }

// Buffers reused from call to call, grown to the longest string seen: they
// are only read while the call lasts.
template <class T>
T* scratch(std::vector<T>& v, int length) {
    if (v.size() < static_cast<size_t>(length)) v.resize(static_cast<size_t>(length));
    return v.data();
}

// The string's code points, one per byte.
const char32_t* decode(const char* text, int length) {
    thread_local std::vector<char32_t> buffer;
    char32_t* cps = scratch(buffer, length);
    for (int i = 0; i < length; ++i) cps[i] = enc::from_cp1252(static_cast<unsigned char>(text[i]));
    return cps;
}

}  // namespace

bool GetTextExtentPoint32A(Device* dc, const char* text, int length, SIZE* size) {
    if (!dc || !size || bad_text(text, length)) return false;
    SIZE s;
    if (!gdi::measure(dc, length > 0 ? text : "", decode(text, length), length, s, nullptr)) return false;
    *size = s;
    return true;
}

bool TextOutA(Device* dc, int x, int y, const char* text, int length) {
    if (!dc || bad_text(text, length)) return false;
    if (length == 0) return true;
    const bool keep = gdi::recording(dc);
    gdi::State st;
    gdi::state(dc, keep, st);
    if (!st.drawable) return false;

    const char32_t* cps = decode(text, length);
    thread_local std::vector<Glyph> buffer;
    Glyph* glyphs = st.glyphs ? scratch(buffer, length) : nullptr;
    SIZE extent;
    if (!gdi::measure(dc, text, cps, length, extent, glyphs)) return false;

    int width = 0, height = 0;
    if (!gdi::size(dc, width, height)) return false;
    geom::Bounds b;
    b.add(x, y);
    b.add(static_cast<double>(x) + extent.cx, static_cast<double>(y) + extent.cy);
    if (!geom::on_device(width, height, b, 1.0)) return true;  // wholly off the device

    // Glyphs sit on the baseline, the ascent below the top; each advance is
    // already whole pixels, so the sums stay exact.
    const double baseline = static_cast<double>(y) + st.ascent;
    const int count = glyphs ? length : 0;
    for (int i = 0; i < count; ++i) {
        glyphs[i].x += x;
        glyphs[i].y = baseline;
    }
    gdi::Run run;
    run.x = x;
    run.y = y;
    run.cx = extent.cx;
    run.cy = extent.cy;
    run.bytes = text;
    run.length = length;
    run.glyphs = glyphs;
    run.count = count;
    Op op = gdi_text_op(st.color, st.bg, x, y, extent.cx, extent.cy, st.font_height, st.font_width,
                        st.font_weight, keep ? enc::to_utf8({cps, static_cast<size_t>(length)}) : std::string());
    return gdi::draw(dc, run, std::move(op));
}

}  // namespace draw
