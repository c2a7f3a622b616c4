// PFD lower canvas: frame and layer order, compass rose, heading bug, course
// pointer and deviation, marker beacon, navigation blocks and vertical speed,
// through the recorded drawing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "pfd/pfd.h"

namespace {

using namespace test::common;
using module::G_PFD;

// Colours are 0xRRGGBB values matched exactly by the selections below. The two cyans must stay
// apart: 0x80FFFF is the text colour of the second receiver block and of marker letter O, 0x00FFFF
// the pen of the selected vertical speed bug.
constexpr uint32_t WHITE = 0xFFFFFF, GREEN = 0x00FF00, MAGENTA = 0xFF80FF;
constexpr uint32_t CYAN_TEXT = 0x80FFFF, CYAN_PEN = 0x00FFFF, YELLOW = 0xFFFF00;

// Rose centre and radius, vertical speed centre, at the design size.
constexpr float XC = 137, YC = 84, R = 70, XV = 269, YV = 70;

// The upper canvas reads published settings; state them so that earlier
// tests do not leak into these.
std::string scenario(const std::string& simvars) {
    // The simvars argument is pasted in as bare JSON members, so it needs no outer braces and must
    // not end in a comma. An empty string gives an empty object, which is how a test asks for
    // defaults.
    return R"({"simvars": {)" + simvars +
           R"(}, "published": {"pfd_dh": 200, "pfd_baro_press": 0, "ap_activ_vnav": 0}})";
}

// One cockpit drawn once from a scenario. The tests keep pointers into the vector that ops()
// refers to, so the Lower object has to be a named local that outlives them.
struct Lower {
    test::Cockpit cp;
    explicit Lower(const std::string& simvars, double scale = 1.0) : cp(scenario(simvars), scale) {
        // The frame is drawn in the constructor, so ops() has a recording as soon as the object
        // exists; values that must be set after loading need a plain Cockpit instead.
        cp.frames(1);
    }
    const std::vector<draw::Op>& ops() { return cp.ops(G_PFD, 2); }
};

using test::select;

using test::gdi_text;

// Reads the first two points, so it is meant for Line operations, which have a start and an end.
// The result is in device pixels and therefore grows with the canvas scale.
float length(const draw::Op* op) { return std::hypot(op->p[1].X - op->p[0].X, op->p[1].Y - op->p[0].Y); }

// Direction of a recorded segment, degrees clockwise from +x on screen.
double direction(draw::PointF a, draw::PointF b) {
    // Screen y grows downward, so a positive angle turns clockwise: a segment going straight down,
    // (0, 1), gives atan2(1, 0) = 90 degrees. The result lies between -180 and 180.
    return std::atan2(b.Y - a.Y, b.X - a.X) * 180 / kPi;
}

// A point of the rose frame turned by `degrees`, on the device.
draw::PointF turned(double degrees, double x, double y) {
    // The usual rotation, which is clockwise here because y points down. The ring's top (0, -70)
    // turned by 90 gives x = 137 + 70 and y = 84, the right end of the ring at (207, 84). Design
    // size is assumed, as XC and YC are not scaled.
    const double a = degrees * kPi / 180;
    return {static_cast<float>(XC + x * std::cos(a) - y * std::sin(a)),
            static_cast<float>(YC + x * std::sin(a) + y * std::cos(a))};
}

// Both coordinates are checked without stopping the test, so one failure can show whether x, y or
// both are off. The default tolerance covers the float rounding of turned points.
void expect_at(draw::PointF p, draw::PointF want, const std::string& what, float tol = 0.01f) {
    EXPECT_NEAR(p.X, want.X, tol) << what;
    EXPECT_NEAR(p.Y, want.Y, tol) << what;
}

// ---- frame ---------------------------------------------------------------------

TEST(PfdLowerFrame, LayersInOrderOnTheirOwnBackgroundAndFonts) {
    // The values put every layer on show at once: beacon 2 gives the letter M, and the receiver
    // signal and identifier fill the first block.
    Lower l(R"("MARKER_BEACON": 2, "NAV1_SIGNAL": 1, "NAV1_IDENT": "SNV")");
    const auto& ops = l.ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].op, draw::OpKind::Clear);
    EXPECT_EQ(ops[0].color, 0x020202);

    // The last argument is the pen width. Colour and width together tell the fixed white lubber
    // triangle from the magenta heading bug, which is also a polygon drawn with a width of 2.
    const auto lubber = select(ops, draw::OpKind::Polygon, WHITE, 2);
    const auto labels = select(ops, draw::OpKind::Text, WHITE);
    const auto bug = select(ops, draw::OpKind::Polygon, MAGENTA, 2);
    const auto symbol = select(ops, draw::OpKind::Line, WHITE, 3);
    const auto head = select(ops, draw::OpKind::FillPath, GREEN);
    const draw::Op* marker = gdi_text(ops, "M");
    const draw::Op* vor1 = gdi_text(ops, "VOR 1");
    const draw::Op* vor2 = gdi_text(ops, "VOR 2");
    const auto needle = select(ops, draw::OpKind::FillPath, WHITE);
    // This has to be a fatal check: the lines below take element 0 of each list and dereference
    // the three text pointers.
    ASSERT_TRUE(!lubber.empty() && !labels.empty() && !bug.empty() && !symbol.empty() &&
                !head.empty() && marker && vor1 && vor2 && !needle.empty());
    // All of these point into the one recorded vector, so comparing addresses compares drawing
    // order. The sequence runs from the rose through course pointer and marker to the blocks and
    // ends with the vertical speed needle.
    const draw::Op* order[] = {lubber[0], labels[0], bug[0], symbol[0], head[0],
                               marker,    vor1,      vor2,   needle[0]};
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;

    // White text also occurs in GDI fonts on this canvas. The first white text being a vector one
    // shows that the rose labels come before those.
    EXPECT_EQ(labels[0]->kind, "vector");
    EXPECT_EQ(labels[0]->font_size, 13);
    EXPECT_EQ(marker->font_height, 17);
    EXPECT_EQ(marker->font_width, 7);
    EXPECT_EQ(marker->font_weight, 400);
    // The marker font is given back: the blocks are in the NAV text font.
    for (const draw::Op* t : {vor1, vor2}) {
        EXPECT_EQ(t->font_height, 15);
        EXPECT_EQ(t->font_width, 6);
        EXPECT_EQ(t->font_weight, 100);
        EXPECT_EQ(t->bg, 0x020202);
    }
    // The lubber triangle on the ring, its base 10 pixels above.
    EXPECT_EQ(lubber[0]->p[0].X, XC);
    // The tip is at y 84 - 70 = 14 and the base at y 4. The base corners are 7 to the right and 6
    // to the left, so the triangle is deliberately checked as one pixel off symmetry.
    EXPECT_EQ(lubber[0]->p[0].Y, YC - R);
    EXPECT_EQ(lubber[0]->p[1].X, XC + 7);
    EXPECT_EQ(lubber[0]->p[2].X, XC - 6);
    EXPECT_EQ(lubber[0]->p[1].Y, YC - R - 10);
}

TEST(PfdLowerFrame, TwiceTheDesignSizeScalesPositionsAndFontsNotPens) {
    // 12964 m is 7 nautical miles, past the 5 mile limit of the deviation bar, and a distance
    // above 0 keeps the GPS source showing a way-point.
    Lower l(R"("GPS_DRIVES_NAV": 1, "GPS_CROSS_TRACK_M": 12964, "GPS_WP_DISTANCE_M": 1000)", 2.0);
    const auto& ops = l.ops();
    // Selecting with the same width 2 as at design size is the check that pens do not scale: a pen
    // of 4 would leave this list empty.
    const auto lubber = select(ops, draw::OpKind::Polygon, WHITE, 2);
    ASSERT_FALSE(lubber.empty());
    EXPECT_EQ(lubber[0]->p[0].X, 2 * XC);
    EXPECT_EQ(lubber[0]->p[0].Y, 2 * (YC - R));
    // The GPS bar at 5 nautical miles: trunc(41.25 x 2).
    const auto bars = select(ops, draw::OpKind::Line, WHITE, 3);
    bool bar = false;
    // At this scale the bar is 70 pixels long, not twice the 34 that pointer() looks for at design
    // size, so that helper cannot be used here. The pointer stands upright, which makes the exact
    // comparison of length and x possible.
    for (const auto* b : bars) bar |= length(b) == 2 * 35 && b->p[0].X == 2 * XC + 82;
    EXPECT_TRUE(bar);
    const draw::Op* fms = gdi_text(ops, "FMS1");
    ASSERT_NE(fms, nullptr);
    // Twice the design position (3, 9), and below twice the 15 by 6 font: the values can be
    // compared with the block test, where FMS1 stands at y 9.
    EXPECT_EQ(fms->x, 6);
    EXPECT_EQ(fms->y, 18);
    EXPECT_EQ(fms->font_height, 30);
    EXPECT_EQ(fms->font_width, 12);
    const draw::Op* vor2 = gdi_text(ops, "VOR 2");
    ASSERT_NE(vor2, nullptr);
    EXPECT_EQ(vor2->y, 2 * (127 - 40));
}

// ---- rose ------------------------------------------------------------------------

TEST(PfdLowerRose, LabelsStandInsideTheRingTurningWithTheHeading) {
    // The rose's bottom lies below the canvas: the label there is not drawn.
    struct Case {
        double heading;
        // In drawing order, which starts at N whatever the heading. The label that is 180 degrees
        // from the heading is missing: S at heading 0, W at heading 90.
        std::vector<std::string> drawn;
        std::vector<std::pair<std::string, double>> at;  // label, degrees clockwise from the top
    } cases[] = {
        {0,
         {"N", "3", "6", "E", "12", "15", "21", "24", "W", "30", "33"},
         {{"N", 0}, {"3", 30}, {"E", 90}, {"12", 120}, {"W", 270}, {"33", 330}}},
        {90,
         {"N", "3", "6", "E", "12", "15", "S", "21", "24", "30", "33"},
         {{"E", 0}, {"N", -90}, {"12", 30}, {"6", -30}, {"S", 90}}},
    };
    for (const auto& c : cases) {
        // std::to_string turns 90.0 into 90.000000, which is still a valid JSON number.
        Lower l(R"("HEADING_DEG": )" + std::to_string(c.heading));
        std::vector<const draw::Op*> labels;
        // The vertical speed scale also has white labels, in a GDI font; the font kind keeps them
        // out of the rose's list.
        for (const auto* t : select(l.ops(), draw::OpKind::Text, WHITE))
            if (t->kind == "vector") labels.push_back(t);
        std::vector<std::string> texts;
        for (const auto* t : labels) texts.push_back(t->text);
        // Whole lists are compared, so a label too many, one missing or a changed order all fail
        // here.
        EXPECT_EQ(texts, c.drawn);
        for (const auto& [text, angle] : c.at) {
            const draw::Op* label = nullptr;
            for (const auto* t : labels)
                if (t->text == text) label = t;
            ASSERT_NE(label, nullptr) << text;
            // Left edge at trunc(-width / 2), top at the long ticks' inner end.
            const double left = std::trunc(-label->w / 2);
            expect_at({label->x, label->y}, turned(angle, left, -(R - 8)),
                      text + " at heading " + std::to_string(c.heading));
        }
    }
}

TEST(PfdLowerRose, TicksEveryFiveDegreesLongerEveryTen) {
    // At heading 3 the ticks stand at d - 3 degrees from the top.
    Lower l(R"("HEADING_DEG": 3)");
    std::vector<int> directions;
    for (const auto* t : select(l.ops(), draw::OpKind::Line, WHITE, 1)) {
        const draw::PointF outer = t->p[1];
        // The second point is the outer end of a tick. Other thin white lines, such as those of
        // the vertical speed scale, do not end on the ring of radius 70 and are skipped.
        if (std::fabs(std::hypot(outer.X - XC, outer.Y - YC) - R) > 0.01) continue;
        // Swapping the atan2 arguments measures clockwise from the top, and adding the heading of
        // 3 gives the compass degree back: a tick seen at 87 degrees is the one for 90.
        const double d = std::atan2(outer.X - XC, YC - outer.Y) * 180 / kPi + 3;
        // 360 is added before rounding because the remainder of a negative number is negative in
        // C++: a tick at -90 becomes 270.
        const int whole = static_cast<int>(std::lround(d + 360)) % 360;
        EXPECT_NEAR(d + 360 - std::lround(d + 360), 0, 1e-3);
        EXPECT_EQ(whole % 5, 0) << d;
        EXPECT_NEAR(length(t), whole % 10 == 0 ? 8 : 5, 1e-3) << d;
        directions.push_back(whole);
    }
    // The upper half at least: 0 to 90 and 270 to 355 in steps of 5.
    for (int d = 0; d < 360; d += 5) {
        // Ticks in the lower half are not required, since part of the ring lies below the canvas
        // there. If they are drawn, the loop above still checks their angle and length.
        if (d > 90 && d < 270) continue;
        EXPECT_NE(std::find(directions.begin(), directions.end(), d), directions.end()) << d;
    }
}

TEST(PfdLowerRose, HeadingBugAndDashedLineFollowTheSelectedHeading) {
    for (double selected : {45.0, 75.0}) {
        // With heading 45, a selected heading of 45 leaves the bug at the top and 75 turns it 30
        // degrees clockwise, so both the resting and the turned position are covered.
        Lower l(R"("HEADING_DEG": 45, "AP_HEADING_DEG": )" + std::to_string(selected));
        const auto& ops = l.ops();
        const auto lines = select(ops, draw::OpKind::Line, MAGENTA, 2);
        const auto bug = select(ops, draw::OpKind::Polygon, MAGENTA, 2);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(bug.size(), 1u);
        const double b = selected - 45;
        // Line and bug share colour and width and differ in the dash style. The solid bug shows
        // that the dashed style does not carry over to the next shape.
        EXPECT_EQ(lines[0]->dash, 1);
        EXPECT_EQ(bug[0]->dash, 0);
        expect_at(lines[0]->p[0], {XC, YC}, "line from the centre");
        expect_at(lines[0]->p[1], turned(b, 0, -R), "line to the ring");
        // The size is fixed first because corners are then taken by index: p[0] is the notch on
        // the ring, p[2] the corner 8 to the side and 6 outside it.
        ASSERT_EQ(bug[0]->p.size(), 7u);
        expect_at(bug[0]->p[0], turned(b, 0, -R), "notch on the ring");
        expect_at(bug[0]->p[2], turned(b, 8, -(R + 6)), "outer corner");
    }
}

// ---- course pointer --------------------------------------------------------------

struct Pointer {
    const draw::Op* head = nullptr;
    std::vector<const draw::Op*> shafts;  // 28 pixels: shaft and rear part
    const draw::Op* bar = nullptr;        // 34 pixels
    const draw::Op* to_from = nullptr;
};

// Finds the parts by shape, at design size. In GPS mode the pointer is white like the vertical
// speed needle, so colour is not enough: that needle's head has four points and its line is 20
// long. If several shapes match, the last one is kept; a part that is absent stays null.
Pointer pointer(const std::vector<draw::Op>& ops, uint32_t color) {
    Pointer p;
    for (const auto* h : select(ops, draw::OpKind::FillPath, color))
        if (h->figures.size() == 1 && h->figures[0].p.size() == 3) p.head = h;
    for (const auto* l : select(ops, draw::OpKind::Line, color, 3)) {
        if (std::fabs(length(l) - 28) < 0.01) p.shafts.push_back(l);
        if (std::fabs(length(l) - 34) < 0.01) p.bar = l;
    }
    // The to-from triangle is an open polyline of four points, the fourth closing it on the first.
    // It is white for either source.
    for (const auto* l : select(ops, draw::OpKind::Lines, WHITE, 1))
        if (l->p.size() == 4) p.to_from = l;
    return p;
}

TEST(PfdLowerCourse, RadioPointerTurnsWithTheCourseAndShowsTheDeviation) {
    Lower l(
        R"("HEADING_DEG": 0, "NAV1_COURSE_DEG": 90, "NAV1_COURSE_DEVIATION": 55, "NAV1_SIGNAL": 1,)"
        R"( "GPS_DRIVES_NAV": 0)");
    // Course 90 at heading 0 turns the pointer by 90 degrees, so a point (x, y) of its frame lands
    // at (-y, x) from the centre. The tip (0, -49) goes to (49, 0), and a deviation to the right
    // goes downward.
    const auto& ops = l.ops();
    const Pointer p = pointer(ops, GREEN);
    ASSERT_NE(p.head, nullptr);
    // Horizontal, head to the right: its tip 49 pixels right of the centre.
    expect_at(p.head->figures[0].p[0], {XC + 49, YC}, "head tip", 1e-3f);
    ASSERT_EQ(p.shafts.size(), 2u);
    for (const auto* s : p.shafts) EXPECT_NEAR(s->p[0].Y, YC, 1e-3);
    // trunc(0.33 x 55) = 18 pixels to the side, below the centre line when
    // the course points right; the first dot is centred at 20.5.
    ASSERT_NE(p.bar, nullptr);
    EXPECT_NEAR(p.bar->p[0].Y, YC + 18, 1e-3);
    EXPECT_NEAR(p.bar->p[1].Y, YC + 18, 1e-3);
    // The bar runs from -17 to 17 along the pointer, which gives the 34 pixels that pointer()
    // looks for.
    EXPECT_NEAR(p.bar->p[0].X, XC + 17, 1e-3);

    std::vector<double> dot_offsets;
    for (const auto* d : select(ops, draw::OpKind::Ellipse, WHITE, 2)) {
        // An ellipse is recorded by four corner points. Their mean y is the dot's centre, as is
        // the middle of the opposite corners 0 and 2 for x.
        double y = 0;
        for (const auto& c : d->p) y += c.Y / 4;
        EXPECT_NEAR((d->p[0].X + d->p[2].X) / 2, XC, 1e-3);
        dot_offsets.push_back(y - YC);
    }
    ASSERT_EQ(dot_offsets.size(), 4u);
    // Drawing order: the inner and outer dot of one side, then those of the other. The spacing
    // between the two dots of a side is 18.
    const double want[] = {-20.5, -38.5, 20.5, 38.5};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(dot_offsets[i], want[i], 1e-3) << i;
}

TEST(PfdLowerCourse, ToFromFollowsTheFlagWordAndSenseButNotTheSignal) {
    // The flag rows differ in one bit. 128 and 0x180 contain 0x80 and hide the triangle; 0x7F and
    // 0x100 do not contain it and leave it on show. Sense 0 and the GPS source hide it as well.
    struct Case {
        int flags;
        int to_from;
        bool gps;
        int tip;  // 0: no triangle; else its tip's offset along the pointer (negative: toward the head)
    } cases[] = {
        {0, 1, false, -21},     {0, -1, false, 21},    {0, 0, false, 0},
        {128, 1, false, 0},     {0x7F, 1, false, -21}, {0x180, -1, false, 0},
        {0x100, -1, false, 21}, {0, 1, true, 0},
    };
    for (const auto& c : cases) {
        // No signal: dots and pointer, no bar, the triangle still there.
        Lower l(
            R"("HEADING_DEG": 0, "NAV1_COURSE_DEG": 0, "NAV1_COURSE_DEVIATION": 55, "NAV1_SIGNAL": 0, "NAV1_FLAGS": )" +
            std::to_string(c.flags) + R"(, "NAV1_TO_FROM": )" + std::to_string(c.to_from) + R"(, "GPS_DRIVES_NAV": )" +
            (c.gps ? "1" : "0"));
        const auto& ops = l.ops();
        // The pointer is searched for in the colour of its source. Course and heading are both 0,
        // so offsets along the pointer are plain y offsets on screen.
        const Pointer p = pointer(ops, c.gps ? WHITE : GREEN);
        const std::string what = "flags " + std::to_string(c.flags) + " sense " + std::to_string(c.to_from);
        EXPECT_NE(p.head, nullptr) << what;
        EXPECT_EQ(select(ops, draw::OpKind::Ellipse, WHITE, 2).size(), 4u) << what;
        if (!c.gps) {
            EXPECT_EQ(p.bar, nullptr) << what;
        }
        // A null to_from is the expected result here, and the checks below would dereference it.
        if (c.tip == 0) {
            EXPECT_EQ(p.to_from, nullptr) << what;
            continue;
        }
        ASSERT_NE(p.to_from, nullptr) << what;
        expect_at(p.to_from->p[0], {XC, YC + c.tip}, what);
        // The base lies on the same side of the centre as the tip, at 11 against 21, so the
        // triangle is 10 long and points away from the centre.
        EXPECT_NEAR(p.to_from->p[1].Y, YC + (c.tip > 0 ? 11 : -11), 1e-3) << what;
        EXPECT_NEAR(p.to_from->p[1].X, XC + 6, 1e-3) << what;
        expect_at(p.to_from->p[3], p.to_from->p[0], what);
    }
}

TEST(PfdLowerCourse, GpsCrossTrackPinnedAtFive) {
    // One nautical mile is 1852 m, so the rows are 7, -7 and 2 miles. Truncation goes toward zero
    // on both sides: 41.25 gives 41 and -41.25 gives -41, not -42.
    struct Case {
        double metres;
        float bar_x;  // device x of the bar at course = heading
    } cases[] = {
        {12964, XC + 41},    // 7 nm: 5 x 8.25 = 41.25
        {-12964, XC - 41},
        {3704, XC + 16},     // 2 nm: 16.5, inside the limit
    };
    for (const auto& c : cases) {
        // The desired track of pi / 2 radians at heading 90 points the pointer up.
        Lower l(R"("GPS_DRIVES_NAV": 1, "HEADING_DEG": 90, "GPS_DESIRED_TRACK_RAD": 1.5707963, "GPS_CROSS_TRACK_M": )" +
                std::to_string(c.metres));
        const Pointer p = pointer(l.ops(), WHITE);
        ASSERT_NE(p.head, nullptr) << c.metres;
        expect_at(p.head->figures[0].p[0], {XC, YC - 49}, "head up", 0.01f);
        ASSERT_NE(p.bar, nullptr) << c.metres;
        EXPECT_NEAR(p.bar->p[0].X, c.bar_x, 0.01) << c.metres;
        // With the GPS as source no green shaft, rear part or bar may be left from the radio
        // pointer.
        EXPECT_TRUE(select(l.ops(), draw::OpKind::Line, GREEN, 3).empty());
    }
}

// ---- marker ----------------------------------------------------------------------

TEST(PfdLowerMarker, LetterInAWhiteBoxByTheBeacon) {
    // The beacon value is cut to a whole number, not rounded: 2.9 still means M. Values outside 1
    // to 3 draw neither letter nor box.
    struct Case {
        double beacon;
        const char* letter;
        uint32_t color;
    } cases[] = {
        {1, "O", CYAN_TEXT}, {2, "M", YELLOW}, {2.9, "M", YELLOW}, {3, "I", WHITE},
        {0, nullptr, 0},     {4, nullptr, 0},  {-1, nullptr, 0},
    };
    for (const auto& c : cases) {
        Lower l(R"("MARKER_BEACON": )" + std::to_string(c.beacon));
        const auto& ops = l.ops();
        const auto boxes = select(ops, draw::OpKind::Rect, WHITE, 2);
        if (!c.letter) {
            EXPECT_TRUE(boxes.empty()) << c.beacon;
            for (const char* s : {"O", "M", "I"}) EXPECT_EQ(gdi_text(ops, s), nullptr) << c.beacon;
            continue;
        }
        const draw::Op* t = gdi_text(ops, c.letter);
        ASSERT_NE(t, nullptr) << c.beacon;
        EXPECT_EQ(t->color, c.color);
        EXPECT_EQ(t->x, 67);
        EXPECT_EQ(t->y, 2);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0]->aa);
        // Both sides from the letter's width.
        EXPECT_EQ(boxes[0]->p[0].X, 65);
        EXPECT_EQ(boxes[0]->p[0].Y, 2);
        // The height, too, comes from the width of the letter: one 7 pixels wide gets a box 12
        // wide and 15 high.
        EXPECT_EQ(boxes[0]->p[2].X - 65, std::trunc(t->w + 5));
        EXPECT_EQ(boxes[0]->p[2].Y - 2, std::trunc(t->w + 8));
    }
}

// ---- navigation blocks -----------------------------------------------------------

struct Line {
    float y;
    std::string text;
    uint32_t color;
    // Members are compared exactly. That works because the expected rows are whole pixels; a
    // position with a fraction would need a tolerance.
    bool operator==(const Line&) const = default;
};

// Lets googletest print the lines of a failed comparison in readable form. The stream is put back
// to decimal, or the y of the next line would come out in hexadecimal.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.y << ", \"" << l.text << "\", " << std::hex << l.color << std::dec << "}";
}

// GDI texts at the left margin, top to bottom.
std::vector<Line> margin_lines(const std::vector<draw::Op>& ops) {
    // The margin is x 3 at design size, so the helper finds nothing at another scale. It collects
    // the lines of both blocks in one list.
    std::vector<Line> out;
    for (const auto* t : test::texts(ops))
        if (t->kind == "gdi" && t->x == 3) out.push_back({t->y, t->text, t->color});
    return out;
}

TEST(PfdLowerBlocks, SourceAndSecondReceiverBlocks) {
    constexpr uint32_t G = GREEN, W = WHITE, C = CYAN_TEXT;
    // Two kinds of dashes are told apart: a distance out of range prints them without a unit, a
    // missing signal prints them with NM. 12.3 has two spaces before NM where 118.3 has one. For
    // the GPS, 74000 m / 1852 = 39.96 shows as 40.0, and a distance of 0 dashes out track and
    // identifier too, even though both are given.
    struct Case {
        const char* simvars;
        std::vector<Line> lines;
    } cases[] = {
        {R"("GPS_DRIVES_NAV": 0, "NAV1_SIGNAL": 1, "NAV1_COURSE_DEG": 85, "NAV1_DME_NM": 12.3, "NAV1_IDENT": "SNV",)"
         R"( "NAV2_SIGNAL": 1, "NAV2_DME_NM": 118.3, "NAV2_IDENT": "OKR")",
         {{9, "VOR 1", G}, {22, "CRS 085", G}, {35, "12.3  NM", G}, {48, "SNV", G},
          {87, "VOR 2", C}, {100, "118.3 NM", C}, {113, "OKR", C}}},
        // Out of range distances; empty identifiers print nothing.
        {R"("GPS_DRIVES_NAV": 0, "NAV1_SIGNAL": 1, "NAV1_COURSE_DEG": 5, "NAV1_DME_NM": 1200, "NAV1_IDENT": "",)"
         R"( "NAV2_SIGNAL": 1, "NAV2_DME_NM": -1)",
         {{9, "VOR 1", G}, {22, "CRS 005", G}, {35, "- - -", G}, {87, "VOR 2", C}, {100, "- - -", C}}},
        {R"("GPS_DRIVES_NAV": 0, "NAV1_SIGNAL": 0, "NAV1_COURSE_DEG": 270, "NAV1_DME_NM": 12.3, "NAV1_IDENT": "SNV",)"
         R"( "NAV2_SIGNAL": 0, "NAV2_DME_NM": 5, "NAV2_IDENT": "OKR")",
         {{9, "VOR 1", G}, {22, "CRS 270", G}, {35, "- - - NM", G}, {48, "- - -", G},
          {87, "VOR 2", C}, {100, "- - - NM", C}, {113, "- - -", C}}},
        {R"("GPS_DRIVES_NAV": 1, "GPS_WP_DISTANCE_M": 74000, "GPS_DESIRED_TRACK_RAD": 1.5708, "GPS_WP_IDENT": "ROSGO",)"
         R"( "NAV1_SIGNAL": 1, "NAV1_IDENT": "SNV")",
         {{9, "FMS1", W}, {22, "090 DTK", W}, {35, "40.0 NM", W}, {48, "ROSGO", W},
          {87, "VOR 2", C}, {100, "- - - NM", C}, {113, "- - -", C}}},
        {R"("GPS_DRIVES_NAV": 1, "GPS_WP_DISTANCE_M": 0, "GPS_DESIRED_TRACK_RAD": 1.5708, "GPS_WP_IDENT": "ROSGO")",
         {{9, "FMS1", W}, {22, "DTK - - -", W}, {35, "- - - NM", W}, {48, "- - -", W},
          {87, "VOR 2", C}, {100, "- - - NM", C}, {113, "- - -", C}}},
    };
    for (const auto& c : cases) {
        Lower l(c.simvars);
        // The comparison of whole lists also proves absence: an empty identifier must add no line
        // at all, as in the second case.
        EXPECT_EQ(margin_lines(l.ops()), c.lines) << c.simvars;
    }
}

// ---- vertical speed --------------------------------------------------------------

TEST(PfdLowerVerticalSpeed, ScaleTicksAndLabels) {
    Lower l("");
    const auto& ops = l.ops();
    int ticks = 0, long_ticks = 0, end_ticks = 0;
    for (const auto* t : select(ops, draw::OpKind::Line, WHITE, 1)) {
        // A scale tick starts on the arc of radius 45 around the vertical speed centre. This drops
        // the rose ticks, which have the same colour and width.
        if (std::fabs(std::hypot(t->p[0].X - XV, t->p[0].Y - YV) - 45) > 0.01) continue;
        ++ticks;
        long_ticks += std::fabs(length(t) - 6) < 0.01;
    }
    for (const auto* t : select(ops, draw::OpKind::Line, WHITE, 2))
        if (std::fabs(std::hypot(t->p[0].X - XV, t->p[0].Y - YV) - 45) < 0.01 && std::fabs(length(t) - 8) < 0.01)
            ++end_ticks;
    // The three long ticks are part of the 19 thin ones. The six end ticks are counted apart
    // because they have a pen of 2 and a length of 8.
    EXPECT_EQ(ticks, 19);
    EXPECT_EQ(long_ticks, 3);
    EXPECT_EQ(end_ticks, 6);

    struct Label {
        float x, y;
        std::string text;
        bool operator==(const Label&) const = default;
    };
    std::vector<Label> labels;
    for (const auto* t : select(ops, draw::OpKind::Text, WHITE))
        if (t->kind == "gdi") labels.push_back({t->x, t->y, t->text});
    // Drawing order, from the top label down to the upper 1, then on from the lower 1. The labels
    // match the needle test's scale in thousands, where 1000 stands at 60 degrees and 2000 at 75.
    const std::vector<Label> want = {{266, 12, "4"},  {253, 13, "2"},  {240, 17, "1"},
                                     {240, 110, "1"}, {253, 114, "2"}, {266, 115, "4"}};
    EXPECT_TRUE(labels == want);
}

TEST(PfdLowerVerticalSpeed, NeedleAndReadoutFollowTheClimbRate) {
    // Up to 1000 the needle turns 0.06 degrees per foot a minute, then 0.015 up to 2000, and it
    // stops at 90. The readout has no sign, is cut down to tens and padded to four characters:
    // 499.9 gives 490 and -35 gives 30.
    struct Case {
        double fpm;
        double angle;  // needle, degrees clockwise from 9 o'clock
        const char* readout;
    } cases[] = {
        {0, 0, "   0"},     {500, 30, " 500"},   {499.9, 29.994, " 490"}, {-35, -2.1, "  30"},
        {1000, 60, "1000"}, {2000, 75, "2000"},  {-6000, -90, "6000"},
        {12000, 90, "12000"},  // all its digits, not its first four
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(""));
        // The variable is in feet per second, hence the division by 60.
        cp.set(host::VERTICAL_SPEED_FPS, c.fpm / 60);
        const auto& ops = cp.frame_ops(G_PFD, 2);
        const auto needle = select(ops, draw::OpKind::Line, WHITE, 3);
        ASSERT_FALSE(needle.empty());
        // The aircraft symbol and the course pointer may use the same pen; the needle is drawn
        // after them, so it is the last match.
        const draw::Op* n = needle.back();
        EXPECT_NEAR(length(n), 20, 1e-3) << c.fpm;
        // From (-42, 0) toward the centre, turned: the direction of travel
        // is the needle's angle.
        EXPECT_NEAR(direction(n->p[0], n->p[1]), c.angle, 1e-3) << c.fpm;
        // The tail end (-42, 0) turned by the angle. At 500 feet a minute, 30 degrees, it lies at
        // about (232.6, 49), up and to the left of the centre.
        expect_at(n->p[0], {static_cast<float>(XV - 42 * std::cos(c.angle * kPi / 180)),
                            static_cast<float>(YV - 42 * std::sin(c.angle * kPi / 180))},
                  "needle tail end");
        const auto heads = select(ops, draw::OpKind::FillPath, WHITE);
        ASSERT_FALSE(heads.empty());
        EXPECT_EQ(heads.back()->figures[0].p.size(), 4u);

        const draw::Op* readout = nullptr;
        // The first receiver's block is green as well, but it stands at x 3; the limit of 200
        // leaves the readout.
        for (const auto* t : select(ops, draw::OpKind::Text, GREEN))
            if (t->kind == "gdi" && t->x > 200) readout = t;
        ASSERT_NE(readout, nullptr) << c.fpm;
        EXPECT_EQ(readout->text, c.readout);
        // Right-aligned a pixel short of the centre, halved about it.
        EXPECT_EQ(readout->x, std::trunc(XV - readout->w - 1)) << c.fpm;
        EXPECT_EQ(readout->y, YV - static_cast<int>(readout->h) / 2) << c.fpm;
    }
}

TEST(PfdLowerVerticalSpeed, SelectedSpeedBugOnTheSameScale) {
    // The rows go past each bend of the scale: 999 and 1000 around the first, 1500 inside the
    // second part, and -3000 in the last part, where 2000 to 4000 covers 75 to 90 degrees, so 3000
    // gives 82.5. Above 4000 the bug stays at 90.
    struct Case {
        double fpm, angle;
    } cases[] = {
        {0, 0},      {500, 30},  {999, 59.94}, {1000, 60}, {1500, 67.5}, {2000, 75},
        {4000, 90},  {6000, 90}, {-1500, -67.5}, {-3000, -82.5},
    };
    for (const auto& c : cases) {
        Lower l(R"("AP_VS_FPM": )" + std::to_string(c.fpm));
        const auto bug = select(l.ops(), draw::OpKind::Rect, CYAN_PEN, 1);
        ASSERT_EQ(bug.size(), 1u) << c.fpm;
        // The top edge turns with the bug; before the turn it starts at
        // (-Rv - 4, -4) and is 10 wide.
        EXPECT_NEAR(direction(bug[0]->p[0], bug[0]->p[1]), c.angle, 1e-3) << c.fpm;
        const double a = c.angle * kPi / 180;
        // The corner (-49, -4) turned by the angle: with no turn it is at (220, 66).
        expect_at(bug[0]->p[0], {static_cast<float>(XV - 49 * std::cos(a) + 4 * std::sin(a)),
                                 static_cast<float>(YV - 49 * std::sin(a) - 4 * std::cos(a))},
                  "bug corner", 1e-3f);
    }
}

// ---- bad input -------------------------------------------------------------------

TEST(PfdLowerFrame, BadValuesStillDrawAFrame) {
    const double inf = std::numeric_limits<double>::infinity();
    // Values go in by variable number after loading, because JSON has no way to write NaN or
    // infinity. 3e9 is included since it is finite but does not fit a 32-bit signed integer.
    const uint32_t ids[] = {81, 107, 45, 40, 838, 837, 835, 853, 49, 354, 31, 35, 58, 120, 556};
    for (double source : {0.0, 1.0})
        for (double v : {std::nan(""), inf, -inf, 1e300, -1e300, 3e9, -3e9}) {
            test::Cockpit cp(scenario(R"("NAV1_IDENT": "SNV", "NAV2_IDENT": "OKR", "GPS_WP_IDENT": "ROSGO")"));
            for (uint32_t id : ids) cp.host.set_real(id, v);
            // Set after the loop, so the chosen source holds whatever the loop wrote. The flags of
            // -1 have all bits set.
            cp.set(host::GPS_DRIVES_NAV, source);
            cp.set(host::NAV1_FLAGS, -1);
            // The second frame is the one examined, so it is drawn after a frame that had already
            // taken in the bad values.
            cp.frames(2);
            const auto& ops = cp.ops(G_PFD, 2);
            ASSERT_FALSE(ops.empty()) << v;
            EXPECT_EQ(ops[0].op, draw::OpKind::Clear) << v;
            for (const auto& op : ops)
                for (const auto& p : op.p) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << v;
            // The fixed parts stand whatever the values.
            EXPECT_EQ(select(ops, draw::OpKind::Line, WHITE, 3).size() >= 3, true) << v;
            EXPECT_NE(gdi_text(ops, source == 0 ? "VOR 1" : "FMS1"), nullptr) << v;
            EXPECT_NE(gdi_text(ops, "VOR 2"), nullptr) << v;
            EXPECT_EQ(select(ops, draw::OpKind::Polygon, WHITE, 2).size(), 1u) << v;
        }
}

}  // namespace
