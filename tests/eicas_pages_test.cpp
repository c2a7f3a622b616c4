// EIC flight controls and doors pages: surface arrows and lines, the
// slat/flap value, the trim indications, the door colours and the tail
// engines, checked through the recorded drawing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "eicas/eicas.h"
#include "fixture.h"
#include "host/simvars.h"

namespace {

using namespace test::common;
using module::G_EIC;
using nlohmann::json;

// Degrees per radian. The cases give trims in degrees and divide by this, so 5 degrees goes in as
// about 0.0873 rad and must come back as the readout "5.0".
constexpr double kDeg = 57.2958;

constexpr uint32_t kYellow = 0xFFFF00, kBlue = 0x43A7C8;

// The mode goes under "published" and the sim values under "simvars"; with the default empty
// object a scenario chooses the page and sets nothing else.
std::string page(int mode, const json& simvars = json::object()) {
    return json{{"simvars", simvars}, {"published", {{"eic_modo", mode}}}}.dump();
}

using test::near;

using test::has_line;

// The first shape of a kind and colour starting at (x, y).
const draw::Op* shape_at(const std::vector<draw::Op>& ops, draw::OpKind kind, uint32_t colour,
                         double x, double y) {
    // Scans in drawing order and compares only the first point, so a caller must know which corner
    // or tip a shape starts from. The emptiness check has to come before p[0], because an
    // operation may carry no points.
    for (const auto& op : ops)
        if (op.op == kind && op.color == colour && !op.p.empty() && near(op.p[0], x, y))
            return &op;
    return nullptr;
}

// A text placed with its left edge ('l'), right edge ('r') or centre ('c')
// at x and its top at y.
const draw::Op* text_at(const std::vector<draw::Op>& ops, const std::string& text, char align,
                        int x, int y) {
    // Labels such as "AIL" are drawn at several places, so a text alone does not identify one. The
    // loop goes on past matches at another position.
    for (const draw::Op* t : test::texts(ops)) {
        if (t->text != text || t->y != y) continue;
        // The width is cut to whole pixels before it is halved. A centred text 51 wide at x 159
        // must therefore start at 159 - 25 = 134.
        const int w = static_cast<int>(t->w);
        const int left = align == 'l' ? x : align == 'r' ? x - w : x - w / 2;
        if (t->x == left) return t;
    }
    return nullptr;
}

using test::ray;

// ---- flight controls ---------------------------------------------------------------

TEST(EicFlightControls, AileronArrowsAndSurfaceLinesMoveOppositeEachSide) {
    // The arrow moves 64.5 pixels per unit of aileron: 0.2 gives 12.9. The line ends are whole
    // pixels, which is why one goes 18 down to 88 and the other 19 up to 51: a shift between 18
    // and 19 is cut after it is added to 70.
    struct Case {
        double aileron;
        double arrow_shift;          // left arrow, down positive; the right one opposite
        int left_end, right_end;     // pixel y of the outer surface line ends
        int left_head, right_head;   // head strokes rise (-7) or fall (+7) from the end; 0: none
    } cases[] = {
        {0, 0, 70, 70, 0, 0},
        {0.2, 12.9, 88, 51, -7, 7},
        {-0.2, -12.9, 51, 88, 7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aileron);
        // A new cockpit for each case keeps the operations of one deflection out of the next
        // search.
        test::Cockpit cp(page(6, {{"AILERON", c.aileron}}));
        const auto& ops = cp.frame_ops(G_EIC, 1);
        // The first point of each arrow is its tip. With 0.2 the left tip is at y 52.9 and the
        // right one at 27.1.
        const draw::Op* left = shape_at(ops, draw::OpKind::Polygon, kWhite, 44, 40 + c.arrow_shift);
        const draw::Op* right = shape_at(ops, draw::OpKind::Polygon, kWhite, 274, 40 - c.arrow_shift);
        ASSERT_TRUE(left && right);
        // The back corners lie 10 pixels outboard of the tip and 5 above or below it. One corner
        // is checked on each arrow, the upper on the left and the lower on the right.
        EXPECT_TRUE(near(left->p[1], 34, 35 + c.arrow_shift));
        EXPECT_TRUE(near(right->p[2], 284, 45 - c.arrow_shift));

        struct Side {
            double outer, inner;  // surface line x
            int end, head;
        } sides[] = {{94, 69, c.left_end, c.left_head}, {224, 249, c.right_end, c.right_head}};
        for (const Side& s : sides) {
            // With the aileron centred the end is also 70, so a line of no length is still
            // expected to be recorded.
            EXPECT_TRUE(has_line(ops, kWhite, s.outer, 70, s.outer, s.end)) << s.outer;
            EXPECT_TRUE(has_line(ops, kWhite, s.inner, 80, s.inner, s.end + 10)) << s.inner;
            for (double x : {s.outer, s.inner}) {
                // The inner line starts 10 lower than the outer one, at 80, and so ends 10 lower
                // too: 98 where the outer one ends at 88.
                const double end = x == s.outer ? s.end : s.end + 10;
                // A head is two strokes running back from the end towards the start, 5 pixels to
                // either side. A line that ends at 88 has strokes rising to 81.
                const bool heads = has_line(ops, kWhite, x, end, x - 5, end + s.head) &&
                                   has_line(ops, kWhite, x, end, x + 5, end + s.head);
                // Comparing for equality also proves that the heads are absent when the aileron is
                // centred, where the stroke looked for would be flat.
                EXPECT_EQ(heads, s.head != 0) << x;
            }
        }
    }
}

TEST(EicFlightControls, SlatFlapValueOnBothSides) {
    // A handle at 2000 shows "1", one at 10000 shows the angle, and zero or a negative one shows
    // "0". At exactly 3277 the angle is 15, so treating that edge as part of either neighbouring
    // range would show "1" or "15" instead of "0".
    struct Case {
        double handle, angle;
        const char* text;
    } cases[] = {
        {0, 0, "0"}, {2000, 0, "1"}, {10000, 20, "20"}, {3277, 15, "0"}, {-5, 15, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        test::Cockpit cp(page(6, {{"FLAP_HANDLE", c.handle}, {"FLAP_ANGLE_DEG", c.angle}}));
        const auto& ops = cp.frame_ops(G_EIC, 1);
        // The left value starts at 109 and the right one ends at 209, both 50 pixels from the
        // centre line at 159.
        const draw::Op* left = text_at(ops, c.text, 'l', 109, 84);
        const draw::Op* right = text_at(ops, c.text, 'r', 209, 84);
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->color, kGreen);
        EXPECT_EQ(right->color, kGreen);
        // Both pointers refer to elements of the same vector, so a step of one in memory is a step
        // of one in drawing order.
        EXPECT_EQ(left + 1, right);  // drawn together, between the right flap and its spoilers
        EXPECT_EQ((right + 1)->op, draw::OpKind::Rect);
        EXPECT_EQ((left - 1)->op, draw::OpKind::Polygon);
    }
}

TEST(EicFlightControls, ElevatorRudderAndTrims) {
    // The second case gives the scale of each trim. The aileron trim of 0.02 rad is 1.146 degrees
    // and turns the bar six times as far, 6.875. The rudder trim of 2 degrees turns the pointer 15
    // degrees, from 90 to 75.
    struct Case {
        double elevator, rudder, aileron_trim, stab_degrees, rudder_trim_degrees;
        const char* readout;
        double bar_angle, pointer_angle;
    } cases[] = {
        {0, 0, 0, 0, 0, "0.0", 0, 90},  // centred arrows, level bar, pointer straight down
        {0.5, -0.5, 0.02, 5, 2, "5.0", 6.875, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        test::Cockpit cp(page(6, {{"ELEVATOR", c.elevator},
                                  {"RUDDER", c.rudder},
                                  {"AILERON_TRIM_RAD", c.aileron_trim},
                                  {"ELEVATOR_TRIM_RAD", c.stab_degrees / kDeg},
                                  {"RUDDER_TRIM_RAD", c.rudder_trim_degrees / kDeg}}));
        const auto& ops = cp.frame_ops(G_EIC, 1);
        // Both elevator arrows move the same way, unlike the aileron arrows: 0.5 puts both at y
        // 173.5. The rudder arrow moves sideways, so -0.5 puts it at x 139.5.
        const double e = 57 * c.elevator;
        EXPECT_NE(shape_at(ops, draw::OpKind::Polygon, kWhite, 82, 145 + e), nullptr);
        EXPECT_NE(shape_at(ops, draw::OpKind::Polygon, kWhite, 236, 145 + e), nullptr);
        EXPECT_NE(shape_at(ops, draw::OpKind::Polygon, kWhite, 159 + 39 * c.rudder, 165), nullptr);

        // The box and its text move 2 pixels up per degree.
        const double up = 2 * c.stab_degrees;
        const draw::Op* readout = nullptr;
        // The readout is recognised by the kind of its text operation, not by its words; if
        // several match, the last one drawn is kept.
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Text && op.kind == "vector") readout = &op;
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(readout->text, c.readout);
        EXPECT_EQ(readout->color, kGreen);
        // A tolerance is needed because the degrees were converted to radians with a rounded
        // constant.
        EXPECT_NEAR(readout->x, 163, 0.01);
        EXPECT_NEAR(readout->y, 252 - up, 0.01);
        // For 5 degrees the box moves up 10: its tip is at y 250 and its edges at 240 and 260.
        const draw::Op* box = shape_at(ops, draw::OpKind::Lines, kGreen, 155, 260 - up);
        ASSERT_NE(box, nullptr);  // open: no closing stroke back to the tip
        // The size must be certain before the points are indexed. Their order is tip, upper left,
        // upper right, lower right, lower left.
        ASSERT_EQ(box->p.size(), 5u);
        // The right edge follows the width of the text, 3 pixels beyond its end, and is cut to a
        // whole pixel.
        const double right = std::trunc(166 + readout->w);
        EXPECT_TRUE(near(box->p[1], 165, 250 - up));
        EXPECT_TRUE(near(box->p[2], right, 250 - up));
        EXPECT_TRUE(near(box->p[3], right, 270 - up));
        EXPECT_TRUE(near(box->p[4], 165, 270 - up));

        const double a = c.bar_angle * kPi / 180;
        // The bar turns about its middle at (75, 260), so its start lies 25 back along the angle.
        // At 6.875 degrees that is about (50.2, 257.0). As y grows downwards, a positive angle
        // lowers the right end.
        EXPECT_NE(ray(ops, kGreen, 2, 75 - 25 * std::cos(a), 260 - 25 * std::sin(a), c.bar_angle, 50),
                  nullptr);
        // At 75 degrees the pointer from (120, 330) ends about 6.5 pixels to the right of straight
        // down.
        EXPECT_NE(ray(ops, kGreen, 2, 120, 330, c.pointer_angle, 25), nullptr);
    }
}

TEST(EicFlightControls, FixedPictureAtOneAndTwoTimes) {
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        test::Cockpit cp(page(6), s);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        // Positions are for the single-size canvas and are multiplied by s when looked up. x is
        // the left edge, right edge or centre, as align says.
        struct Placed {
            const char* text;
            char align;
            int x, y;
        } placed[] = {
            {"FLIGHT CONTROLS", 'c', 159, 0}, {"AIL", 'l', 19, 65},   {"AIL", 'r', 299, 65},
            {"ELEV", 'l', 57, 178},           {"ELEV", 'r', 261, 178}, {"RUDDER", 'c', 159, 150},
            {"-TRIM-", 'l', 105, 200},        {"AIL", 'r', 85, 205},   {"NU", 'r', 150, 226},
            {"LWD", 'l', 35, 292},            {"RWD", 'r', 115, 292},  {"RUDDER", 'c', 120, 307},
            {"NL", 'r', 90, 322},             {"NR", 'l', 150, 322},
        };
        for (const Placed& p : placed) {
            const draw::Op* t = text_at(ops, p.text, p.align, p.x * s, p.y * s);
            ASSERT_NE(t, nullptr) << p.text << " " << p.x;
            EXPECT_EQ(t->font_height, 17 * s);
            // The title is the one entry at y 0, which is how its blue is told from the white of
            // the labels.
            EXPECT_EQ(t->color, p.y == 0 ? kBlue : kWhite) << p.text;
        }
        const draw::Op* stab = test::find_text(ops, "STAB");
        const draw::Op* nd = test::find_text(ops, "ND");
        ASSERT_TRUE(stab && nd);
        // The left edge is one text width to the right of 125, so the expected x changes with the
        // font's measured width. "ND" is placed by its bottom edge.
        EXPECT_EQ(stab->x, 125 * s + stab->w);
        EXPECT_EQ(nd->y + nd->h, 295 * s);

        // The tail outline: the only path, one closed figure.
        int paths = 0;
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Path) {
                ++paths;
                // A failed ASSERT leaves the test here, before figures[0] and its points are read.
                ASSERT_EQ(op.figures.size(), 1u);
                EXPECT_TRUE(op.figures[0].closed);
                ASSERT_EQ(op.figures[0].p.size(), 6u);
                EXPECT_TRUE(near(op.figures[0].p[0], 159 * s, 100 * s));
                EXPECT_TRUE(near(op.figures[0].p[4], 229 * s, 150 * s));
                EXPECT_EQ(op.color, kBlue);
            }
        EXPECT_EQ(paths, 1);
        // Mirrored pieces land where they should on the right.
        EXPECT_NE(shape_at(ops, draw::OpKind::Lines, kBlue, 163 * s, 80 * s), nullptr);  // wing outline
        // The mirror line is x 159, so x 254 answers to 64 on the left, just as the "AIL" labels
        // at 19 and 299 do.
        EXPECT_NE(shape_at(ops, draw::OpKind::Polygon, kGreen, 254 * s, 105 * s), nullptr);  // right flap
        EXPECT_NE(shape_at(ops, draw::OpKind::Rect, kGreen, 239 * s, 75 * s), nullptr);      // outer spoiler
        EXPECT_NE(shape_at(ops, draw::OpKind::Lines, kGreen, 219 * s, 148 * s), nullptr);    // elevator
        EXPECT_TRUE(has_line(ops, kWhite, 164 * s, 20 * s, 184 * s, 20 * s));   // leading edge
        // Trim dial arcs and dots.
        EXPECT_NE(shape_at(ops, draw::OpKind::Arc, kWhite, 45 * s, 230 * s), nullptr);
        // An arc is recorded with the corner of its bounding box first: radius 30 about (120, 330)
        // gives (90, 300).
        EXPECT_NE(shape_at(ops, draw::OpKind::Arc, kWhite, 90 * s, 300 * s), nullptr);
        // The dot's box starts 3 pixels up and left of (75, 260), the point about which the trim
        // bar turns.
        EXPECT_NE(shape_at(ops, draw::OpKind::FillEllipse, kGreen, 72 * s, 257 * s), nullptr);
        EXPECT_NE(shape_at(ops, draw::OpKind::FillEllipse, kGreen, 117 * s, 327 * s), nullptr);
        // The tick runs inwards from radius 30 to radius 25. From (75, 260) its outer end is 15
        // right and 25.981 up, which is 60 degrees above the horizontal.
        EXPECT_TRUE(has_line(ops, kWhite, 90 * s, 234.019 * s, 87.5 * s, 238.349 * s));
        EXPECT_TRUE(has_line(ops, kWhite, 94.019 * s, 345 * s, 98.349 * s, 342.5 * s));
    }
}

// ---- doors ---------------------------------------------------------------------------

TEST(EicDoors, PassengerDoorColourByItsSensor) {
    struct Door {
        const char* label;
        char align;
        int x, y;
        double bracket_x, bracket_y;
    };
    const Door passenger = {"PASSENGER", 'r', 129, 100, 139, 95};
    // Only the passenger door follows the sensor set below; these must stay green whatever its
    // value.
    const Door others[] = {{"SERVICE", 'l', 189, 100, 179, 95},
                           {"EMER", 'r', 129, 185, 139, 180},
                           {"EMER", 'l', 189, 185, 179, 180},
                           {"CARGO", 'r', 129, 285, 139, 280}};
    for (double door : {0.0, 0.5, 1.0, kNaN}) {
        SCOPED_TRACE(door);
        test::Cockpit cp(page(8));
        // Set directly rather than through the scenario, because JSON has no notation for not a
        // number.
        cp.set(host::ENTRY_DOOR_OPEN, door);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        // Not a number compares unequal to 0.0, so it counts as open, as does a half-open door.
        const uint32_t colour = door == 0.0 ? kGreen : kYellow;
        const draw::Op* label = text_at(ops, passenger.label, passenger.align, passenger.x, passenger.y);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->color, colour);
        // Searching by colour as well as place proves that the bracket changes colour together
        // with its label.
        const draw::Op* bracket = shape_at(ops, draw::OpKind::Lines, colour, 139, 95);
        ASSERT_NE(bracket, nullptr);
        EXPECT_TRUE(near(bracket->p[2], 154, 115));
        for (const Door& d : others) {
            const draw::Op* t = text_at(ops, d.label, d.align, d.x, d.y);
            ASSERT_NE(t, nullptr) << d.label;
            EXPECT_EQ(t->color, kGreen) << d.label;
            EXPECT_NE(shape_at(ops, draw::OpKind::Lines, kGreen, d.bracket_x, d.bracket_y), nullptr) << d.label;
        }
    }
}

TEST(EicDoors, FuselageAndOneEngineFigureDrawnTwice) {
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        test::Cockpit cp(page(8), s);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        std::vector<const draw::Op*> paths;
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Path) paths.push_back(&op);
        // Drawing order gives the index of each path below, so the count must hold first.
        ASSERT_EQ(paths.size(), 3u);  // fuselage, engine, the engine again
        for (const draw::Op* p : paths) {
            EXPECT_EQ(p->color, kBlue);
            EXPECT_EQ(p->width, 1);
            ASSERT_EQ(p->figures.size(), 1u);
            EXPECT_TRUE(p->figures[0].closed);
        }
        // The nose arc from 9 o'clock over the top, then the body.
        const auto& body = paths[0]->figures[0].p;
        // The first and last points share x 139, so closing the figure draws the straight left
        // side.
        EXPECT_TRUE(near(body.front(), 139 * s, 90 * s));
        EXPECT_TRUE(near(body.back(), 139 * s, 300 * s));
        // Counted from the end, because the number of points that the nose arc adds in front is
        // not fixed here.
        EXPECT_TRUE(near(body[body.size() - 3], 174 * s, 350 * s));
        float top = body.front().Y;
        // The smallest y is the highest point, since y grows downwards. The nose must reach 50
        // pixels above its start at 90.
        for (const auto& p : body) top = std::min(top, p.Y);
        EXPECT_NEAR(top, 40 * s, 0.1);

        const auto& left = paths[1]->figures[0].p;
        const auto& right = paths[2]->figures[0].p;
        ASSERT_EQ(left.size(), right.size());
        for (size_t i = 0; i < left.size(); ++i) {
            // The second engine is the first one moved, not mirrored. A left figure within 108 to
            // 134 puts the right one within 184 to 210, the same distance from x 159.
            EXPECT_NEAR(right[i].X - left[i].X, 76 * s, 0.01);
            EXPECT_NEAR(right[i].Y, left[i].Y, 0.01);
            EXPECT_GE(left[i].X, 108 * s - 0.01);
            EXPECT_LE(left[i].X, 134 * s + 0.01);
        }
        EXPECT_TRUE(has_line(ops, kBlue, 116 * s, 315 * s, 119 * s, 328 * s));
        // This line has its own coordinates: the engine's shift of 76 would take 116 to 192, not
        // to 203.
        EXPECT_TRUE(has_line(ops, kBlue, 200 * s, 328 * s, 203 * s, 315 * s));
        EXPECT_NE(shape_at(ops, draw::OpKind::Lines, kBlue, 139 * s, 160 * s), nullptr);
        EXPECT_NE(shape_at(ops, draw::OpKind::Lines, kBlue, 179 * s, 160 * s), nullptr);
    }
}

// ---- bad values ----------------------------------------------------------------------

TEST(EicFlightControls, NotANumberInfinitiesAndHugeValuesStillDrawBothPages) {
    struct Page {
        int mode;
        std::vector<const char*> labels;
    } pages[] = {
        {6, {"FLIGHT CONTROLS", "AIL", "ELEV", "RUDDER", "-TRIM-", "STAB", "NU", "ND", "NR"}},
        {8, {"DOORS", "PASSENGER", "SERVICE", "EMER", "CARGO"}},
    };
    for (const Page& pg : pages)
        for (double v : test::kBadValues) {
            SCOPED_TRACE(std::to_string(pg.mode) + " " + std::to_string(v));
            test::Cockpit cp(page(pg.mode));
            // Sets the values named by the display's input declaration to v before the frame is
            // drawn, so no input keeps a normal value to hide behind.
            const auto& ops = test::draw_with_all_read_by(cp, eicas::input_decl(), v, G_EIC, 1);
            for (const char* label : pg.labels)
                EXPECT_NE(test::find_text(ops, label), nullptr) << label;
            if (pg.mode == 8) {
                // The bad values all differ from zero, including not a number, so the door must
                // show as open.
                EXPECT_EQ(test::find_text(ops, "PASSENGER")->color, kYellow);
            }
            if (pg.mode == 6 && v == 1e308) {
                // The flap angle prints in full on both sides.
                int full = 0;
                // 1e308 has 309 digits, and y 84 is the row of the slat/flap value. The check
                // needs the positive value, because a negative handle shows "0" instead of the
                // angle.
                for (const draw::Op* t : test::texts(ops))
                    if (t->y == 84 && t->text.size() == 309) ++full;
                EXPECT_EQ(full, 2);
            }
        }
}

}  // namespace
