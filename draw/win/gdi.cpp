// Device-context text on the platform's own GDI: the calls pass straight
// through, and on a host that records, each string drawn is recorded with
// the extent GDI measured.

#include <utility>

#include "draw/backend.h"
#include "draw/geometry.h"
#include "draw/text.h"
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

bool GetTextExtentPoint32A(Device* dc, const char* text, int length, SIZE* size) {
    if (!dc || !size || length < 0 || (!text && length > 0)) return false;
    ::SIZE s{};
    if (!::GetTextExtentPoint32A(win::hdc_of(dc), length > 0 ? text : "", length, &s)) return false;
    size->cx = s.cx;
    size->cy = s.cy;
    return true;
}

bool TextOutA(Device* dc, int x, int y, const char* text, int length) {
    if (!dc || length < 0 || (!text && length > 0)) return false;
    if (length == 0) return true;
    const HDC hdc = win::hdc_of(dc);
    ::SIZE extent{};
    if (!::GetTextExtentPoint32A(hdc, text, length, &extent)) return false;

    BITMAP bm{};
    HGDIOBJ bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) == 0) return false;
    geom::Bounds b;
    b.add(x, y);
    b.add(static_cast<double>(x) + extent.cx, static_cast<double>(y) + extent.cy);
    if (!geom::on_device(bm.bmWidth, bm.bmHeight, b, 1.0)) return true;  // wholly off the device
    const DrawRecorder* recorder = host::draw_recorder();
    if (!recorder) return ::TextOutA(hdc, x, y, text, length) != 0;

    LOGFONTA lf{};
    GetObjectA(GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf);
    std::u32string cps;
    for (int i = 0; i < length; ++i) cps += enc::from_cp1252(static_cast<unsigned char>(text[i]));

    const Op op = gdi_text_op(rgb_of(GetTextColor(hdc)), rgb_of(GetBkColor(hdc)), x, y, extent.cx, extent.cy,
                              lf.lfHeight, lf.lfWidth, lf.lfWeight, enc::to_utf8(cps));
    const bool ok = ::TextOutA(hdc, x, y, text, length) != 0;
    recorder->record(dc, op_to_json(op).c_str());
    return ok;
}

bool DeleteObject(HFONT font) { return font && ::DeleteObject(native(font)) != 0; }

}  // namespace draw
