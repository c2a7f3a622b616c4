// Drawing services: transforms, shapes, paths, both kinds of text, culling,
// recording and serialisation. Checked through recorded ops, with a few
// raster probes where only the pixels can tell.
#include "draw/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace {

using namespace draw;

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kGreen = 0xFF00FF00;

HFONT arial(int height, int width, int weight = 400) {
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 16, "Arial");
}

uint32_t pixel(const Canvas& c, int x, int y) {
    uint32_t v;
    std::memcpy(&v, c.data() + static_cast<size_t>(y) * c.stride() + static_cast<size_t>(x) * 4, 4);
    return v;
}

void expect_point(const PointF& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.X, x, 1e-3) << what;
    EXPECT_NEAR(p.Y, y, 1e-3) << what;
}

// ---- world transform ------------------------------------------------------------

TEST(DrawTransform, PrependedTranslateAndRotateTurnAboutThePivot) {
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    // Steps: 'T' translate (a, b), 'R' rotate a degrees, 'X' reset.
    struct Step {
        char kind;
        float a, b;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        float px, py;   // point drawn
        double ex, ey;  // where it must land
    } cases[] = {
        {"pivot then 90 cw: +x goes down", {{'T', 100, 50}, {'R', 90, 0}}, 10, 0, 100, 60},
        {"pivot then 90 cw: +y goes left", {{'T', 100, 50}, {'R', 90, 0}}, 0, 10, 90, 50},
        {"pivot then 30 cw", {{'T', 100, 50}, {'R', 30, 0}}, 10, 0, 100 + 10 * c30, 50 + 10 * s30},
        {"pivot then -90", {{'T', 100, 50}, {'R', -90, 0}}, 10, 0, 100, 40},
        // Prepending: a translate after a rotate moves along the rotated axes.
        {"rotate then translate", {{'R', 90, 0}, {'T', 10, 0}}, 0, 0, 0, 10},
        {"two translates add", {{'T', 10, 20}, {'T', 5, 5}}, 1, 1, 16, 26},
        {"two rotates add", {{'T', 50, 50}, {'R', 45, 0}, {'R', 45, 0}}, 10, 0, 50, 60},
        {"reset returns to identity", {{'T', 50, 50}, {'R', 33, 0}, {'X', 0, 0}}, 7, 8, 7, 8},
    };
    for (const Case& k : cases) {
        Recorder rec(200, 200);
        Graphics g(rec.device());
        for (const Step& s : k.steps) {
            if (s.kind == 'T') g.TranslateTransform(s.a, s.b);
            if (s.kind == 'R') g.RotateTransform(s.a);
            if (s.kind == 'X') g.ResetTransform();
        }
        g.DrawLine(Pen(kWhite), k.px, k.py, k.px, k.py);
        ASSERT_EQ(rec.ops().size(), 1u) << k.name;
        expect_point(rec.ops()[0].p[0], k.ex, k.ey, k.name);
    }
}

TEST(DrawTransform, MatrixIsExposedInRowVectorForm) {
    Recorder rec(10, 10);
    Graphics g(rec.device());
    g.TranslateTransform(3, 4);
    g.RotateTransform(90);
    const double* m = g.matrix();
    const double want[6] = {0, 1, -1, 0, 3, 4};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], want[i], 1e-12) << i;
}

// Each Restore takes back the state of its own Save, whatever the scopes
// inside it did; a Restore with nothing kept changes nothing.
TEST(DrawTransform, SaveAndRestoreNestOverMatrixAndSmoothing) {
    Recorder rec(100, 100);
    Graphics g(rec.device());
    auto dot = [&g] { g.FillRectangle(SolidBrush(kWhite), 0, 0, 1, 1); };
    g.TranslateTransform(10, 0);
    g.Save();
    g.RotateTransform(90);
    g.SetSmoothingMode(SmoothingModeNone);
    g.Save();
    g.TranslateTransform(0, 5);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    dot();
    g.Restore();
    dot();
    g.Restore();
    dot();
    g.Restore();
    dot();
    const std::vector<Op>& ops = rec.ops();
    ASSERT_EQ(ops.size(), 4u);
    expect_point(ops[0].p[0], 5, 0, "inner");
    expect_point(ops[1].p[0], 10, 0, "middle");
    expect_point(ops[2].p[0], 10, 0, "outer");
    expect_point(ops[3].p[0], 10, 0, "after an unmatched Restore");
    const bool aa[] = {true, false, true, true};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ops[i].aa, aa[i]) << i;
    EXPECT_NEAR(ops[1].p[1].X, 10, 1e-3);  // turned: the box's width runs down
    EXPECT_NEAR(ops[1].p[1].Y, 1, 1e-3);
}

TEST(DrawTransform, RotatedBoxRecordsItsFourTransformedCorners) {
    Recorder rec(200, 200);
    Graphics g(rec.device());
    g.TranslateTransform(100, 100);
    g.RotateTransform(90);
    g.DrawRectangle(Pen(kWhite, 2), 0, 0, 20, 10);
    ASSERT_EQ(rec.ops().size(), 1u);
    const Op& op = rec.ops()[0];
    EXPECT_EQ(op.op, draw::OpKind::Rect);
    ASSERT_EQ(op.p.size(), 4u);
    expect_point(op.p[0], 100, 100, "TL");
    expect_point(op.p[1], 100, 120, "TR");
    expect_point(op.p[2], 90, 120, "BR");
    expect_point(op.p[3], 90, 100, "BL");
    EXPECT_EQ(op.width, 2.f);
}

// ---- arcs and paths -------------------------------------------------------------

// On a 200 x 100 box the arc angle is the direction of the point, not the
// ellipse parameter: a path arc starts and ends on the rays of its angles.
TEST(DrawArc, AnglesAreDirectionsOfPointsOnTheEllipse) {
    const double cx = 100, cy = 50, rx = 100, ry = 50;
    auto on_ray = [&](double deg) {
        const double a = deg * M_PI / 180;
        const double r =
            1 / std::sqrt(std::pow(std::cos(a) / rx, 2) + std::pow(std::sin(a) / ry, 2));
        return PointF{static_cast<float>(cx + r * std::cos(a)),
                      static_cast<float>(cy + r * std::sin(a))};
    };
    struct Case {
        float start, sweep;
        double end_deg;  // direction of the last point
    } cases[] = {{45, 90, 135}, {0, 90, 90}, {30, -60, -30}, {-120, 200, 80}, {300, 100, 400}};
    for (const Case& k : cases) {
        Recorder rec(300, 300);
        Graphics g(rec.device());
        GraphicsPath path;
        path.AddArc(0, 0, 200, 100, k.start, k.sweep);
        g.DrawPath(Pen(kWhite), path);
        ASSERT_EQ(rec.ops().size(), 1u);
        const auto& pts = rec.ops()[0].figures.at(0).p;
        ASSERT_GE(pts.size(), 3u);
        const std::string name =
            "start " + std::to_string(k.start) + " sweep " + std::to_string(k.sweep);
        const PointF s = on_ray(k.start), e = on_ray(k.end_deg);
        expect_point(pts.front(), s.X, s.Y, name + " start");
        expect_point(pts.back(), e.X, e.Y, name + " end");
        // Clockwise on screen for a positive sweep: y grows from the start at 0.
        if (k.start == 0) {
            EXPECT_GT(pts[1].Y, pts[0].Y) << name;
        }
    }
}

TEST(DrawArc, SweepIsClampedToOneTurn) {
    Recorder rec(300, 300);
    Graphics g(rec.device());
    g.DrawArc(Pen(kWhite), 10, 10, 200, 100, 30, 720);
    g.DrawArc(Pen(kWhite), 10, 10, 200, 100, 30, -400);
    g.DrawArc(Pen(kWhite), 10, 10, 200, 100, 30, 45);
    ASSERT_EQ(rec.ops().size(), 3u);
    EXPECT_EQ(rec.ops()[0].sweep, 360.f);
    EXPECT_EQ(rec.ops()[1].sweep, -360.f);
    EXPECT_EQ(rec.ops()[2].sweep, 45.f);
    EXPECT_EQ(rec.ops()[0].start, 30.f);
    expect_point(rec.ops()[0].p[2], 210, 110, "arc box BR");

    // In a path a clamped full turn ends where it starts.
    GraphicsPath path;
    path.AddArc(10, 10, 200, 100, 30, 1000);
    rec.clear();
    g.DrawPath(Pen(kWhite), path);
    const auto& pts = rec.ops().at(0).figures.at(0).p;
    expect_point(pts.back(), pts.front().X, pts.front().Y, "full turn");
    // Close to a full ellipse, not many turns of it.
    EXPECT_LT(pts.size(), 400u);
}

TEST(DrawArc, RasterArcFollowsTheDirectionConvention) {
    // An arc from 40 to 50 degrees on a flat ellipse covers the point on the
    // 45-degree ray.
    Canvas c(300, 200, false);
    Graphics g(c.device());
    g.Clear(0xFF000000);
    g.DrawArc(Pen(kGreen, 5), 0, 0, 200, 100, 40, 10);
    const double d = 1 / std::sqrt(1.0 / (100 * 100) + 1.0 / (50 * 50));  // 45-degree ray
    EXPECT_EQ(
        pixel(c, static_cast<int>(std::lround(100 + d)), static_cast<int>(std::lround(50 + d))),
        0xFF00FF00u);
    // Where parameters 40 to 50 would have put it (parameter 45, on the
    // 26.6-degree ray) stays dark.
    EXPECT_EQ(pixel(c, static_cast<int>(std::lround(100 + 100 * std::cos(M_PI / 4))),
                    static_cast<int>(std::lround(50 + 50 * std::sin(M_PI / 4)))),
              0xFF000000u);
}

TEST(DrawPath, FiguresJoinSegmentsCloseAndAccumulate) {
    Recorder rec(200, 200);
    Graphics g(rec.device());
    GraphicsPath path;
    path.AddLine(10, 10, 50, 10);
    path.AddLine(50, 20, 50, 50);  // joined to the previous end by a line
    path.CloseFigure();
    path.StartFigure();
    const PointF pts[3] = {{100, 100}, {120, 100}, {120, 120}};
    path.AddLines(pts, 3);
    g.DrawPath(Pen(kWhite), path);
    ASSERT_EQ(rec.ops().size(), 1u);
    const Op& op = rec.ops()[0];
    EXPECT_EQ(op.op, draw::OpKind::Path);
    ASSERT_EQ(op.figures.size(), 2u);
    ASSERT_EQ(op.figures[0].p.size(), 4u);
    expect_point(op.figures[0].p[1], 50, 10, "first end");
    expect_point(op.figures[0].p[2], 50, 20, "second start");
    EXPECT_TRUE(op.figures[0].closed);
    EXPECT_EQ(op.figures[1].p.size(), 3u);
    EXPECT_FALSE(op.figures[1].closed);

    // Drawing again after adding draws every figure so far.
    path.AddLine(0, 150, 10, 150);
    g.FillPath(SolidBrush(kGreen), path);
    ASSERT_EQ(rec.ops().size(), 2u);
    EXPECT_EQ(rec.ops()[1].op, draw::OpKind::FillPath);
    EXPECT_EQ(rec.ops()[1].figures.size(), 2u);  // the open figure went on
    EXPECT_EQ(rec.ops()[1].figures[1].p.size(), 5u);

    path.Reset();
    rec.clear();
    g.DrawPath(Pen(kWhite), path);
    EXPECT_TRUE(rec.ops().empty());
}

// ---- text -----------------------------------------------------------------------

TEST(DrawText, VectorTextMeasuresAdvancesAndLineSpacing) {
    FontFamily family(L"Arial");
    struct Case {
        const wchar_t* text;
        float size;
        int style;
        double w;  // sum of advances (design units of 2048) times size
    } cases[] = {
        {L"123", 15, FontStyleRegular, 3 * 1139 * 15 / 2048.0},
        {L"ABC", 18, FontStyleBold, 3 * 1479 * 18 / 2048.0},
        {L"ABC", 18, FontStyleRegular, (1366 + 1366 + 1479) * 18 / 2048.0},
        {L"W i", 30, FontStyleRegular, (1933 + 569 + 455) * 30 / 2048.0},
    };
    for (const Case& k : cases) {
        Recorder rec(400, 400);
        Graphics g(rec.device());
        Font font(family, k.size, k.style);
        const RectF r = g.MeasureString(k.text, -1, font, RectF{5, 6, 100, 100});
        EXPECT_NEAR(r.Width, k.w, 1e-3);
        EXPECT_NEAR(r.Height, k.size * 2355 / 2048.0, 1e-3);
        EXPECT_EQ(r.X, 5.f);
        EXPECT_EQ(r.Y, 6.f);

        g.DrawString(k.text, -1, font, PointF{20, 30}, SolidBrush(kGreen));
        ASSERT_EQ(rec.ops().size(), 1u);
        const Op& op = rec.ops()[0];
        EXPECT_EQ(op.kind, "vector");
        EXPECT_EQ(op.w, r.Width);  // drawing and measuring agree exactly
        EXPECT_EQ(op.h, r.Height);
        EXPECT_EQ(op.x, 20.f);
        EXPECT_EQ(op.y, 30.f);
        EXPECT_EQ(op.font_size, k.size);
        EXPECT_EQ(op.font_style, k.style);
        EXPECT_EQ(op.color, 0x00FF00u);
    }
}

// A square recorder drawn through a graphics object turned 90 degrees
// about (centre, centre), and an Arial font of `size` pixels.
struct Turned {
    Recorder rec;
    Graphics g;
    FontFamily family{L"Arial"};
    Font font;
    Turned(int side, float centre, float size) : rec(side, side), g(rec.device()), font(family, size) {
        g.TranslateTransform(centre, centre);
        g.RotateTransform(90);
    }
};

TEST(DrawText, VectorTextFollowsTheTransformAndIsUtf8) {
    Turned t(200, 100, 13);
    Recorder& rec = t.rec;
    Graphics& g = t.g;
    const Font& font = t.font;
    g.DrawString(L"12\u00BA", 3, font, PointF{10, 0}, SolidBrush(kWhite));
    ASSERT_EQ(rec.ops().size(), 1u);
    EXPECT_EQ(rec.ops()[0].text, "12\xC2\xBA");
    EXPECT_NEAR(rec.ops()[0].x, 100, 1e-4);
    EXPECT_NEAR(rec.ops()[0].y, 110, 1e-4);
    // Length counts characters; -1 means up to the terminator.
    g.ResetTransform();
    g.DrawString(L"1234", 2, font, PointF{0, 0}, SolidBrush(kWhite));
    EXPECT_EQ(rec.ops().at(1).text, "12");
}

struct GdiCase {
    int height, width, weight;
    const char* text;
    int cx, cy;
};

// Advances in design units: A B 1366, C 1479 (bold: all 1479), W 1933,
// "1" 1139, masculine ordinal 748. The em is whole: cell * 2048 / 2288 with
// fractions below about 0.57 rounded down, and the cell is the ascent (1854)
// plus the descent (434) that em gets, each rounded. Each advance is rounded
// at the em, then scaled by the width over the natural average width (904,
// bold 983, at the em, rounded) and rounded up.
TEST(DrawGdiText, ExtentFromCellHeightAndAverageWidth) {
    const GdiCase cases[] = {
        {14, 6, 400, "ABC", 10 + 10 + 11, 14},  // em 12 (12.53), natural 5: 8, 8, 9 times 6/5
        {14, 6, 100, "ABC", 10 + 10 + 11, 14},  // 100 is regular too
        {14, 6, 700, "ABC", 9 + 9 + 9, 14},     // bold: natural 6, so 9 each unscaled
        {14, 0, 400, "ABC", 8 + 8 + 9, 14},     // no width: the hinted advances
        {-20, 0, 400, "W1", 19 + 11, 22},       // em 20: 18.88, 11.12; cell 18 + 4
        {34, 14, 400, "1", 19, 33},             // em 30, natural 13: 17 times 14/13; cell 27 + 6
        {14, 6, 400, "\xBA", 5, 14},            // the ordinal's own glyph: 4 times 6/5
        {13, 0, 400, "1", 7, 14},               // em 12 (11.64): the cell gets 11 + 3
        {29, 0, 400, "W1", 25 + 14, 30},        // em 26 (25.96): the cell gets 24 + 6
        {17, 7, 400, "M", 13, 17},              // 1706 units at em 15: 12.4953 is 12.5 in 1/64, so 13
        {14, 6, 400, "", 0, 14},
    };
    for (const GdiCase& k : cases) {
        Recorder rec(100, 100);
        HFONT f = arial(k.height, k.width, k.weight);
        SelectObject(rec.device(), f);
        SIZE s;
        ASSERT_TRUE(
            GetTextExtentPoint32A(rec.device(), k.text, static_cast<int>(std::strlen(k.text)), &s));
        EXPECT_EQ(s.cx, k.cx) << k.height << "/" << k.width << "/" << k.weight << " " << k.text;
        EXPECT_EQ(s.cy, k.cy) << k.height << "/" << k.width << "/" << k.weight << " " << k.text;
        // The box drawn is the extent measured.
        if (s.cx > 0) {
            ASSERT_TRUE(TextOutA(rec.device(), 0, 0, k.text, static_cast<int>(std::strlen(k.text))));
            ASSERT_EQ(rec.ops().size(), 1u);
            EXPECT_EQ(rec.ops()[0].w, static_cast<float>(s.cx)) << k.text;
            EXPECT_EQ(rec.ops()[0].h, static_cast<float>(s.cy)) << k.text;
        }
        DeleteObject(f);
    }
}

TEST(DrawGdiText, DefaultFontIsASixteenPixelCell) {
    Recorder rec(100, 100);
    SIZE none, zero;
    ASSERT_TRUE(GetTextExtentPoint32A(rec.device(), "A", 1, &none));
    HFONT f = arial(0, 0);
    SelectObject(rec.device(), f);
    ASSERT_TRUE(GetTextExtentPoint32A(rec.device(), "A", 1, &zero));
    EXPECT_EQ(none.cy, 16);
    EXPECT_EQ(none.cx, 9);  // em 14 (14.32): 9.34
    EXPECT_EQ(zero.cy, none.cy);
    EXPECT_EQ(zero.cx, none.cx);
    DeleteObject(f);
}

TEST(DrawGdiText, TextOutRecordsTheOpaqueBoxAndFont) {
    Recorder rec(100, 100);
    Device* dc = rec.device();
    HFONT f = arial(14, 6, 100);
    EXPECT_EQ(SelectObject(dc, f), nullptr);
    SetTextColor(dc, RGB(0, 255, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(2, 2, 2)), 0xFFFFFFu);  // default white
    // The world transform of a Graphics on the same device does not apply.
    Graphics g(dc);
    g.TranslateTransform(40, 40);
    g.RotateTransform(30);
    ASSERT_TRUE(TextOutA(dc, 10, 20, "ABC", 3));
    ASSERT_EQ(rec.ops().size(), 1u);
    const Op& op = rec.ops()[0];
    EXPECT_EQ(op.op, draw::OpKind::Text);
    EXPECT_EQ(op.kind, "gdi");
    EXPECT_EQ(op.text, "ABC");
    EXPECT_EQ(op.x, 10.f);
    EXPECT_EQ(op.y, 20.f);
    EXPECT_EQ(op.w, 31.f);
    EXPECT_EQ(op.h, 14.f);
    EXPECT_EQ(op.color, 0x00FF00u);
    EXPECT_EQ(op.bg, 0x020202u);
    EXPECT_EQ(op.font_height, 14);
    EXPECT_EQ(op.font_width, 6);
    EXPECT_EQ(op.font_weight, 100);
    EXPECT_EQ(SelectObject(dc, nullptr), f);
    DeleteObject(f);
}

TEST(DrawGdiText, Cp1252BytesBecomeUnicode) {
    struct Case {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"12\xBA", "12\xC2\xBA"},                    // masculine ordinal
        {"\xB0", "\xC2\xB0"},                        // degree sign
        {"\x80", "\xE2\x82\xAC"},                    // euro sign
        {"\x93Q\x94", "\xE2\x80\x9CQ\xE2\x80\x9D"},  // curly quotes
        {"\x96", "\xE2\x80\x93"},                    // en dash
        {"\x81", "\xC2\x81"},                        // unassigned: C1 control of the same value
        {"\xFF", "\xC3\xBF"},
        {"ALT 100", "ALT 100"},
    };
    for (const Case& k : cases) {
        Recorder rec(100, 100);
        ASSERT_TRUE(TextOutA(rec.device(), 0, 0, k.bytes, static_cast<int>(std::strlen(k.bytes))));
        ASSERT_EQ(rec.ops().size(), 1u);
        EXPECT_EQ(rec.ops()[0].text, k.utf8);
    }
}

TEST(DrawGdiText, HandlesAreCheckedAndDeletedFontsStayUsableWhileSelected) {
    Recorder rec(100, 100);
    HFONT f = arial(14, 6);
    SelectObject(rec.device(), f);
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_FALSE(DeleteObject(f));
    SIZE s;
    ASSERT_TRUE(GetTextExtentPoint32A(rec.device(), "ABC", 3, &s));
    EXPECT_EQ(s.cx, 31);
    // A stale handle is refused and leaves the selection alone.
    EXPECT_EQ(SelectObject(rec.device(), f), nullptr);
    ASSERT_TRUE(GetTextExtentPoint32A(rec.device(), "ABC", 3, &s));
    EXPECT_EQ(s.cx, 31);
    EXPECT_FALSE(GetTextExtentPoint32A(rec.device(), "ABC", 3, nullptr));
    EXPECT_FALSE(TextOutA(rec.device(), 0, 0, "ABC", -1));
}

TEST(DrawGdiText, RasterBoxAndGlyphsSitInTheCell) {
    Canvas c(120, 80, true);
    Device* dc = c.device();
    Graphics g(dc);
    g.SetSmoothingMode(SmoothingModeNone);  // GDI text ignores it
    g.Clear(kWhite);
    HFONT f = arial(14, 6);
    SelectObject(dc, f);
    SetBkColor(dc, RGB(2, 2, 2));
    SetTextColor(dc, RGB(0, 255, 0));
    TextOutA(dc, 10, 20, "ABC", 3);
    // Box (10, 20) to (41, 34) exclusive, in the background colour where no
    // glyph inks it (its corners and the descent rows).
    EXPECT_EQ(pixel(c, 10, 20), 0xFF020202u);
    EXPECT_EQ(pixel(c, 40, 33), 0xFF020202u);
    EXPECT_EQ(pixel(c, 9, 20), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(c, 41, 33), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(c, 37, 34), 0xFFFFFFFFu);
    DeleteObject(f);

    // A 40-pixel cell gives an em of 36 (35.8): "H" (cap height 1409 units)
    // is about 24.8 pixels tall and stands on the baseline at 33. An em of 40
    // would give 27.5 and a baseline at 36.2. Some green shows partial
    // coverage, so grey anti-aliasing is on although smoothing is off.
    g.Clear(kWhite);
    HFONT big = arial(40, 0);
    SelectObject(dc, big);
    SetBkColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 0, 0, "H", 1);
    int top = -1, bottom = -1;
    bool partial = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = pixel(c, x, y);
            if (p != 0xFFFFFFFFu) {
                if (top < 0) top = y;
                bottom = y;
                if (p != 0xFF00FF00u) partial = true;
            }
        }
    }
    EXPECT_GE(bottom, 31);
    EXPECT_LE(bottom, 32);
    EXPECT_GE(bottom - top + 1, 24);
    EXPECT_LE(bottom - top + 1, 26);
    EXPECT_TRUE(partial);
    DeleteObject(big);
}

// ---- culling, invalid input -------------------------------------------------------

TEST(DrawCulling, OpsWhollyOffTheCanvasAreNeitherDrawnNorRecorded) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2, width;
        bool kept;
    } cases[] = {
        {"inside", 10, 10, 90, 10, 1, true},
        {"far above", 10, -50, 90, -50, 1, false},
        {"far right", 150, 10, 160, 90, 1, false},
        {"crosses with both ends off", -100, 50, 300, 50, 1, true},
        // Half the pen width plus one pixel: 4 wide reaches 3 pixels out.
        {"just within the pen", 10, -2.5f, 90, -2.5f, 4, true},
        {"just beyond the pen", 10, -3.5f, 90, -3.5f, 4, false},
        {"below by one pixel", 10, 101, 90, 101, 1, true},
        {"below by two pixels", 10, 102, 90, 102, 1, false},
    };
    for (const Case& k : cases) {
        Recorder rec(100, 100);
        Graphics g(rec.device());
        g.DrawLine(Pen(kWhite, k.width), k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(rec.ops().size(), k.kept ? 1u : 0u) << k.name;
    }
}

TEST(DrawCulling, TransformedTicksAndTextAreCulledInDeviceSpace) {
    Turned t(100, 50, 15);
    Recorder& rec = t.rec;
    Graphics& g = t.g;
    const Font& font = t.font;
    // Local x is device y: a tick at local x 200 lies below the canvas.
    g.DrawLine(Pen(kWhite), 200, -5, 200, 5);
    g.DrawString(L"10", -1, font, PointF{200, 0}, SolidBrush(kWhite));
    g.FillRectangle(SolidBrush(kWhite), -300, -10, 20, 20);
    EXPECT_TRUE(rec.ops().empty());
    g.DrawLine(Pen(kWhite), 20, -5, 20, 5);
    EXPECT_EQ(rec.ops().size(), 1u);

    rec.clear();
    EXPECT_TRUE(TextOutA(rec.device(), 10, -40, "ABC", 3));  // cell ends at -24
    EXPECT_TRUE(TextOutA(rec.device(), 200, 10, "ABC", 3));
    EXPECT_TRUE(rec.ops().empty());
    TextOutA(rec.device(), -20, 90, "ABC", 3);
    EXPECT_EQ(rec.ops().size(), 1u);
}

TEST(DrawCulling, NonFiniteOrAbsurdCoordinatesDrawNothing) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    Canvas c(50, 50, true);
    Graphics g(c.device());
    FontFamily family(L"Arial");
    const Pen pen(kWhite);
    const SolidBrush brush(kWhite);
    g.DrawLine(pen, nan, 0, 10, 10);
    g.DrawLine(pen, 0, 0, 10, inf);
    g.DrawLine(Pen(kWhite, nan), 0, 0, 10, 10);
    g.DrawLine(pen, -1e7f, 10, 1e7f, 10);
    g.FillRectangle(brush, 0, 0, inf, 10);
    g.DrawEllipse(pen, 0, nan, 10, 10);
    g.DrawArc(pen, 0, 0, 10, 10, nan, 90);
    g.DrawArc(pen, 0, 0, 10, 10, 0, inf);
    const PointF poly[3] = {{0, 0}, {nan, 5}, {5, 5}};
    g.FillPolygon(brush, poly, 3);
    GraphicsPath path;
    path.AddLine(0, 0, 10, 10);
    path.AddArc(0, 0, 10, 10, 0, nan);
    g.DrawPath(pen, path);
    g.DrawString(L"1", 1, Font(family, nan), PointF{0, 0}, brush);
    g.DrawString(L"1", 1, Font(family, 12), PointF{nan, 0}, brush);
    // Zero-size boxes draw nothing either.
    g.DrawRectangle(pen, 5, 5, 0, 10);
    g.FillEllipse(brush, 5, 5, 10, 0);
    g.DrawArc(pen, 5, 5, 0, 0, 0, 90);
    // A non-finite rotation spoils the transform until it is reset.
    g.RotateTransform(nan);
    g.FillRectangle(brush, 0, 0, 10, 10);
    EXPECT_TRUE(c.ops().empty());

    g.ResetTransform();
    g.Clear(0xFF000000);
    g.FillRectangle(SolidBrush(kGreen), 10, 10, 20, 20);
    ASSERT_EQ(c.ops().size(), 2u);
    // The raster was not put in an error state by anything above.
    EXPECT_EQ(pixel(c, 20, 20), 0xFF00FF00u);
}

// ---- raster sanity and recording ----------------------------------------------------

TEST(DrawRaster, ClearFillsOpaqueAndShapesUseWholePixelCentres) {
    Canvas c(40, 40, false);
    Graphics g(c.device());
    g.Clear(0x80102030);  // alpha is ignored
    EXPECT_EQ(pixel(c, 0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(c, 39, 39), 0xFF102030u);

    // Smoothing off: a 1-pixel line on y = 10 fills exactly row 10, and a
    // 10 x 10 rectangle at (20, 20) covers pixels 20 to 29.
    g.SetSmoothingMode(SmoothingModeNone);
    g.DrawLine(Pen(kWhite, 1), 0, 10, 39, 10);
    g.FillRectangle(SolidBrush(kGreen), 20, 20, 10, 10);
    EXPECT_EQ(pixel(c, 5, 9), 0xFF102030u);
    EXPECT_EQ(pixel(c, 5, 10), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(c, 5, 11), 0xFF102030u);
    EXPECT_EQ(pixel(c, 20, 20), 0xFF00FF00u);
    EXPECT_EQ(pixel(c, 29, 29), 0xFF00FF00u);
    EXPECT_EQ(pixel(c, 30, 25), 0xFF102030u);
    EXPECT_EQ(pixel(c, 25, 19), 0xFF102030u);

    // Anti-aliased: the interior of a filled ellipse is solid.
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.FillEllipse(SolidBrush(kWhite), 0, 20, 16, 16);
    EXPECT_EQ(pixel(c, 8, 28), 0xFFFFFFFFu);
}

TEST(DrawRecording, OpsCarryKindColourPenAndSmoothing) {
    Recorder rec(100, 100);
    Graphics g(rec.device());
    Pen dashed(0xFF43A7C8, 2);
    dashed.SetDashStyle(DashStyleDash);
    const PointF tri[3] = {{10, 10}, {20, 10}, {15, 20}};
    g.Clear(0xFF030303);
    g.DrawLines(dashed, tri, 3);
    g.SetSmoothingMode(SmoothingModeNone);
    g.FillPolygon(SolidBrush(0xFFCA8F4A), tri, 3);
    g.DrawPolygon(Pen(kWhite), tri, 3);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.FillRectangle(SolidBrush(kWhite), 1, 2, 3, 4);
    g.DrawEllipse(Pen(kGreen, 6), 10, 10, 20, 30);
    const std::vector<Op>& ops = rec.ops();
    ASSERT_EQ(ops.size(), 6u);
    const OpKind names[] = {OpKind::Clear, OpKind::Lines, OpKind::FillPolygon, OpKind::Polygon, OpKind::FillRect, OpKind::Ellipse};
    const bool aa[] = {true, true, false, false, true, true};
    for (size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].op, names[i]);
        EXPECT_EQ(ops[i].aa, aa[i]) << names[i];
    }
    EXPECT_EQ(ops[0].color, 0x030303u);
    EXPECT_EQ(ops[1].color, 0x43A7C8u);
    EXPECT_EQ(ops[1].dash, 1);
    EXPECT_EQ(ops[1].width, 2.f);
    EXPECT_EQ(ops[1].p.size(), 3u);
    EXPECT_EQ(ops[2].color, 0xCA8F4Au);
    EXPECT_EQ(ops[3].dash, 0);
    expect_point(ops[4].p[2], 4, 6, "fill_rect BR");
    EXPECT_EQ(ops[5].width, 6.f);
}

TEST(DrawRecording, RasterCanvasRecordsExactlyWhatTheRecorderDoes) {
    auto draw_frame = [](Device* dc) {
        Graphics g(dc);
        FontFamily family(L"Arial");
        Font font(family, 15, FontStyleBold);
        g.Clear(0xFF030303);
        g.TranslateTransform(30, 40);
        g.RotateTransform(17);
        g.DrawString(L"250", -1, font, PointF{-5, -3}, SolidBrush(kWhite));
        g.DrawArc(Pen(kGreen, 2), -20, -10, 40, 20, 10, 300);
        g.ResetTransform();
        HFONT f = arial(17, 7);
        SelectObject(dc, f);
        TextOutA(dc, 3, 60, "N1 \xBA", 4);
        DeleteObject(f);
    };
    Recorder rec(100, 100);
    Canvas canvas(100, 100, true);
    draw_frame(rec.device());
    draw_frame(canvas.device());
    EXPECT_EQ(ops_to_json(rec.ops()), ops_to_json(canvas.ops()));
    EXPECT_EQ(rec.ops().size(), 4u);

    canvas.set_recording(false);
    EXPECT_FALSE(canvas.recording());
    canvas.clear_ops();
    draw_frame(canvas.device());
    EXPECT_TRUE(canvas.ops().empty());
}

TEST(DrawRecording, NullDeviceDoesNothing) {
    Graphics g(nullptr);
    FontFamily family(L"Arial");
    g.SetSmoothingMode(SmoothingModeNone);
    g.Clear(kWhite);
    g.TranslateTransform(5, 5);
    g.DrawLine(Pen(kWhite), 0, 0, 1, 1);
    g.FillRectangle(SolidBrush(kWhite), 0, 0, 1, 1);
    g.DrawString(L"1", 1, Font(family, 12), PointF{0, 0}, SolidBrush(kWhite));
    const RectF r = g.MeasureString(L"1", 1, Font(family, 12), RectF{0, 0, 100, 100});
    EXPECT_EQ(r.Width, 0.f);
    EXPECT_EQ(g.matrix()[4], 0.0);
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
    SIZE s;
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "A", 1, &s));
    HFONT f = arial(14, 6);
    EXPECT_EQ(SelectObject(nullptr, f), nullptr);
    DeleteObject(f);
}

TEST(DrawLibrary, StartupGivesATokenAndFontsLoad) {
    uintptr_t token = 0;
    EXPECT_EQ(GdiplusStartup(&token), 0);
    EXPECT_NE(token, 0u);
    GdiplusShutdown(token);
    EXPECT_NO_THROW(init_fonts());
    EXPECT_NO_THROW(init_fonts());
}

// ---- serialisation -----------------------------------------------------------------

TEST(DrawJson, OpsSerialiseToTheDocumentedFields) {
    Recorder rec(200, 200);
    Device* dc = rec.device();
    Graphics g(dc);
    FontFamily family(L"Arial");
    g.Clear(0xFF030303);
    g.DrawLine(Pen(0xFFFF80FF, 2), 1.23456f, 2, 3, 4);
    g.DrawArc(Pen(kWhite), 10, 10, 40, 20, -30, 400);
    GraphicsPath path;
    path.AddLine(10, 10, 20, 10);
    path.AddLine(20, 10, 20, 20);
    path.CloseFigure();
    g.FillPath(SolidBrush(kGreen), path);
    g.DrawString(L"1\u00BA", -1, Font(family, 13), PointF{5, 6}, SolidBrush(kWhite));
    HFONT f = arial(14, 6, 100);
    SelectObject(dc, f);
    SetBkColor(dc, RGB(2, 2, 2));
    SetTextColor(dc, RGB(255, 64, 64));
    TextOutA(dc, 7, 8, "OIL\xBA", 4);
    DeleteObject(f);

    const nlohmann::json j = nlohmann::json::parse(ops_to_json(rec.ops()));
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 6u);
    EXPECT_EQ(j[0]["op"], "clear");
    EXPECT_EQ(j[0]["color"], "#030303");

    EXPECT_EQ(j[1]["op"], "line");
    EXPECT_EQ(j[1]["color"], "#FF80FF");
    EXPECT_EQ(j[1]["width"], 2.0);
    EXPECT_EQ(j[1]["dash"], 0);
    EXPECT_EQ(j[1]["aa"], true);
    EXPECT_DOUBLE_EQ(j[1]["p"][0][0].get<double>(), 1.235);
    EXPECT_EQ(j[1]["p"][1][1], 4.0);

    EXPECT_EQ(j[2]["op"], "arc");
    EXPECT_EQ(j[2]["start"], -30.0);
    EXPECT_EQ(j[2]["sweep"], 360.0);
    EXPECT_EQ(j[2]["p"].size(), 4u);

    EXPECT_EQ(j[3]["op"], "fill_path");
    EXPECT_FALSE(j[3].contains("width"));
    ASSERT_EQ(j[3]["figures"].size(), 1u);
    EXPECT_EQ(j[3]["figures"][0]["closed"], true);
    EXPECT_EQ(j[3]["figures"][0]["p"].size(), 3u);

    EXPECT_EQ(j[4]["op"], "text");
    EXPECT_EQ(j[4]["kind"], "vector");
    EXPECT_EQ(j[4]["text"], "1\u00BA");
    EXPECT_EQ(j[4]["x"], 5.0);
    EXPECT_EQ(j[4]["y"], 6.0);
    EXPECT_EQ(j[4]["font"]["face"], "Arial");
    EXPECT_EQ(j[4]["font"]["size"], 13.0);
    EXPECT_EQ(j[4]["font"]["style"], 0);
    EXPECT_DOUBLE_EQ(j[4]["h"].get<double>(), std::round(13 * 2355 / 2048.0 * 1000) / 1000);

    EXPECT_EQ(j[5]["kind"], "gdi");
    EXPECT_EQ(j[5]["text"], "OIL\u00BA");
    EXPECT_EQ(j[5]["color"], "#FF4040");
    EXPECT_EQ(j[5]["bg"], "#020202");
    EXPECT_EQ(j[5]["font"]["height"], 14);
    EXPECT_EQ(j[5]["font"]["width"], 6);
    EXPECT_EQ(j[5]["font"]["weight"], 100);
    EXPECT_EQ(j[5]["x"], 7.0);
    EXPECT_EQ(j[5]["h"], 14.0);

    EXPECT_EQ(nlohmann::json::parse(ops_to_json({})).size(), 0u);
    EXPECT_EQ(hex_color(0xABCDEF), "#ABCDEF");

    // A host that receives ops as JSON (the Windows module reports them so)
    // rebuilds the same ops.
    for (const Op& op : rec.ops()) {
        Op back;
        ASSERT_TRUE(op_from_json(op_to_json(op), back)) << op.op;
        EXPECT_EQ(op_to_json(back), op_to_json(op));
    }
    Op none;
    EXPECT_FALSE(op_from_json("[1, 2]", none));
    EXPECT_FALSE(op_from_json("{\"op\": 3}", none));
    EXPECT_FALSE(op_from_json("{\"op\": \"lien\"}", none));  // no such kind
    EXPECT_FALSE(op_from_json("not json", none));
}

TEST(DrawPng, EncodesTheRaster) {
    Canvas c(8, 4, false);
    Graphics g(c.device());
    g.Clear(0xFF00FF00);
    const std::vector<uint8_t> png = encode_png(c.data(), c.width(), c.height(), c.stride());
    ASSERT_GT(png.size(), 8u);
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), sig, 8), 0);
    EXPECT_TRUE(encode_png(nullptr, 8, 4, 32).empty());
    EXPECT_TRUE(encode_png(c.data(), 8, 4, 16).empty());  // stride shorter than a row
}

}  // namespace
