// Private to the Windows backend: <windows.h> without its RGB macro, which
// would rewrite draw::RGB, and the GDI+ flat interface the backend uses.
#pragma once

#include <windows.h>
#undef RGB

#include <string>

#include "draw/canvas.h"
#include "draw/draw.h"

namespace draw::win {

extern "C" {
// Declared but never defined, so these types can be used only through pointers that GDI+ hands
// out. An object made by a Create or Clone call belongs to the backend until the matching Delete
// call.
struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpPath;
struct GpMatrix;
struct GpFontFamily;
struct GpFont;
struct GpFontCollection;
struct GpStringFormat;

// GDI+ reads this struct through a pointer, so the order and width of the fields are a binary
// contract: do not reorder, resize or insert any.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

struct GpRectF {
    float X, Y, Width, Height;
};

// The int is a GDI+ status: 0 means success, so a caller must test for 0 and not for true. WINAPI
// has to match the DLL's calling convention or 32-bit builds corrupt the stack.
#define GDIP_API __declspec(dllimport) int WINAPI
// Must succeed before the other GDI+ calls are made; the token it writes is what GdiplusShutdown
// takes, after the remaining GDI+ objects have been deleted.
GDIP_API GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
__declspec(dllimport) void WINAPI GdiplusShutdown(ULONG_PTR token);
GDIP_API GdipCreateFromHDC(HDC hdc, GpGraphics** g);
GDIP_API GdipDeleteGraphics(GpGraphics* g);
GDIP_API GdipSetSmoothingMode(GpGraphics* g, int mode);
GDIP_API GdipSetTextRenderingHint(GpGraphics* g, int hint);
GDIP_API GdipGraphicsClear(GpGraphics* g, ARGB color);
GDIP_API GdipSetWorldTransform(GpGraphics* g, GpMatrix* m);
GDIP_API GdipResetWorldTransform(GpGraphics* g);
// Maps x to m11*x + m21*y + dx and y to m12*x + m22*y + dy. With (0, 1, -1, 0, 0, 0) the point (1,
// 0) goes to (0, 1), a quarter turn clockwise on screen, where y grows downwards.
GDIP_API GdipCreateMatrix2(float m11, float m12, float m21, float m22, float dx, float dy,
                           GpMatrix** m);
GDIP_API GdipDeleteMatrix(GpMatrix* m);
GDIP_API GdipCreatePen1(ARGB color, float width, int unit, GpPen** pen);
GDIP_API GdipSetPenDashStyle(GpPen* pen, int style);
GDIP_API GdipDeletePen(GpPen* pen);
GDIP_API GdipCreateSolidFill(ARGB color, GpBrush** brush);
GDIP_API GdipDeleteBrush(GpBrush* brush);
GDIP_API GdipCreatePath(int fill_mode, GpPath** path);
GDIP_API GdipDeletePath(GpPath* path);
GDIP_API GdipStartPathFigure(GpPath* path);
GDIP_API GdipClosePathFigure(GpPath* path);
// count is the number of points, not lines. In an open figure the first point is also joined to
// the figure's last one. PointF goes straight to the DLL, so it must stay two floats, x then y.
GDIP_API GdipAddPathLine2(GpPath* path, const PointF* pts, int count);
GDIP_API GdipAddPathArc(GpPath* path, float x, float y, float w, float h, float start,
                        float sweep);
GDIP_API GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h);
// Changes the path's own points, so a second call adds to the first.
GDIP_API GdipTransformPath(GpPath* path, GpMatrix* m);
GDIP_API GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path);
GDIP_API GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path);
GDIP_API GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* c, GpFontFamily** f);
GDIP_API GdipDeleteFontFamily(GpFontFamily* f);
GDIP_API GdipCreateFont(const GpFontFamily* f, float size, int style, int unit, GpFont** font);
GDIP_API GdipDeleteFont(GpFont* font);
GDIP_API GdipGetFontHeight(const GpFont* font, const GpGraphics* g, float* height);
// Hands out a format shared across the process: clone it, set flags on the clone and delete only
// the clone.
GDIP_API GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GDIP_API GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GDIP_API GdipSetStringFormatFlags(GpStringFormat* format, int flags);
GDIP_API GdipDeleteStringFormat(GpStringFormat* format);
GDIP_API GdipDrawString(GpGraphics* g, const WCHAR* text, int length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);
GDIP_API GdipMeasureString(GpGraphics* g, const WCHAR* text, int length, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* box,
                           int* fitted, int* lines);
#undef GDIP_API
}  // extern "C"

// Only relabels the pointer, with no ownership taken. It holds just for a Device pointer that
// began as an HDC.
inline HDC hdc_of(Device* dc) { return reinterpret_cast<HDC>(dc); }

}  // namespace draw::win
