// Device-context text on the platform's own GDI: fonts and the device
// context's state are GDI's, the string is measured and drawn whole by it,
// and on a host that records, each string drawn is recorded with the extent
// GDI measured.

#include "draw/backend.h"
#include "draw/geometry.h"
#include "draw/gdi.h"
#include "draw/win/platform.h"
#include "host/services.h"

namespace draw {
namespace {

::HFONT native(HFONT f) { return reinterpret_cast<::HFONT>(f); }

uint32_t rgb_of(COLORREF c) { return geom::colorref_to_rgb(c & 0xFFFFFF); }

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeout, uint32_t charset,
                  uint32_t out_precision, uint32_t clip_precision, uint32_t quality,
                  uint32_t pitch_and_family, const char* face) {
    return reinterpret_cast<HFONT>(::CreateFontA(height, width, escapement, orientation, weight,
                                                 italic, underline, strikeout, charset,
                                                 out_precision, clip_precision, quality,
                                                 pitch_and_family, face));
}

HFONT SelectObject(Device* dc, HFONT font) {
    if (!dc) return nullptr;
    HGDIOBJ f = font ? static_cast<HGDIOBJ>(native(font)) : GetStockObject(SYSTEM_FONT);
    return reinterpret_cast<HFONT>(::SelectObject(win::hdc_of(dc), f));
}

COLORREF SetTextColor(Device* dc, COLORREF color) {
    return dc ? ::SetTextColor(win::hdc_of(dc), color) : CLR_INVALID;
}

COLORREF SetBkColor(Device* dc, COLORREF color) {
    return dc ? ::SetBkColor(win::hdc_of(dc), color) : CLR_INVALID;
}

bool DeleteObject(HFONT font) { return font && ::DeleteObject(native(font)) != 0; }

namespace gdi {

void state(Device* dc, bool keep, State& s) {
    if (!keep) return;  // GDI holds what it draws with; the op alone needs a copy
    const HDC hdc = win::hdc_of(dc);
    s.color = rgb_of(GetTextColor(hdc));
    s.bg = rgb_of(GetBkColor(hdc));
    LOGFONTA lf{};
    GetObjectA(GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf);
    s.font_height = lf.lfHeight;
    s.font_width = lf.lfWidth;
    s.font_weight = lf.lfWeight;
}

bool measure(Device* dc, const char* bytes, const char32_t*, int length, SIZE& extent, Glyph*) {
    ::SIZE s{};
    if (!::GetTextExtentPoint32A(win::hdc_of(dc), bytes, length, &s)) return false;
    extent.cx = s.cx;
    extent.cy = s.cy;
    return true;
}

bool size(Device* dc, int& width, int& height) {
    BITMAP bm{};
    HGDIOBJ bitmap = GetCurrentObject(win::hdc_of(dc), OBJ_BITMAP);
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) == 0) return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    return true;
}

bool recording(Device*) { return host::draw_recorder() != nullptr; }

bool draw(Device* dc, const Run& run, Op&& op) {
    const bool ok = ::TextOutA(win::hdc_of(dc), run.x, run.y, run.bytes, run.length) != 0;
    if (const DrawRecorder* recorder = host::draw_recorder()) recorder->record(dc, op_to_json(op).c_str());
    return ok;
}

}  // namespace gdi
}  // namespace draw
