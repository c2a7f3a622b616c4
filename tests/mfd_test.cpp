// The navigation display: the four formats, course and bearing pointers, the
// air-data line, wind and range-to-altitude arc, and the view gating of its
// placements. Checked through the recorded operations of its canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "fixture.h"
#include "host/num.h"

namespace {

using namespace test::common;
using json = nlohmann::json;
using module::G_MFD;
using Ops = std::vector<draw::Op>;

// A scenario with every selection the display reads stated (published
// values outlive a test); the clock is past the heading-knob window.
std::string scene(const json& simvars, const json& published = json::object(), double time = 3600) {
    // Baseline that keeps optional parts off the canvas: both needle sources start at 3, the
    // selection for which no pointer is drawn, and the selected-heading readout is off. A test
    // that needs one of them must turn it on through `published`.
    json pub = {{"mcp_screen_mode", 0},      {"mcp_map_escala", 20},       {"mcp_escala_mapa", 0.0041},
                {"mcp_show_vor1_needle", 3}, {"mcp_show_vor2_needle", 3}, {"ap_show_hdg", 0}};
    // Applied after the defaults, so a key given by the test replaces the default of the same name
    // and a new key is simply added.
    for (const auto& [k, v] : published.items()) pub[k] = v;
    return json{{"time", time}, {"simvars", simvars}, {"published", pub}}.dump();
}

// Draws the display once more without a frame, after the test changed a
// value that a panel would otherwise recompute in its own update.
const Ops& redraw(test::Cockpit& cp) { return cp.draw_once(G_MFD, 1); }

// Returns pointers into `ops` in drawing order and copies nothing. The vector must outlive the
// result and stay unchanged while it is used, so take a new pick after drawing again.
std::vector<const draw::Op*> pick(const Ops& ops, const std::function<bool(const draw::Op&)>& pred) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (pred(op)) out.push_back(&op);
    return out;
}

// A line op from (x1, y1) to (x2, y2) in the colour, either way round.
const draw::Op* find_line(const Ops& ops, uint32_t color, float x1, float y1, float x2, float y2) {
    // Coordinates are compared exactly, without a tolerance, so expected ends must be given as the
    // already truncated pixel values. Line width is not looked at, and the first match wins. A
    // null result means no such line, which several tests use to prove that something is absent.
    for (const auto& op : ops) {
        if (op.op != draw::OpKind::Line || op.color != color || op.p.size() != 2) continue;
        const auto& a = op.p[0];
        const auto& b = op.p[1];
        if ((a.X == x1 && a.Y == y1 && b.X == x2 && b.Y == y2) || (a.X == x2 && a.Y == y2 && b.X == x1 && b.Y == y1))
            return &op;
    }
    return nullptr;
}

// Width of a text in the display font at design size, measured apart from
// the display.
int width15(const std::string& s) {
    // The tiny recorder exists only to provide a device to select the font into; nothing is drawn
    // on it. Its size does not limit the measured width.
    draw::Recorder r(10, 10);
    draw::HFONT font = draw::CreateFontA(15, 6, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 16, "Arial");
    draw::SelectObject(r.device(), font);
    draw::SIZE size;
    draw::GetTextExtentPoint32A(r.device(), s.data(), static_cast<int>(s.size()), &size);
    // The font is deselected before it is deleted, because GDI does not allow deleting an object
    // that is still selected into a device.
    draw::SelectObject(r.device(), nullptr);
    draw::DeleteObject(font);
    return size.cx;
}

// ---- compass formats --------------------------------------------------------------

TEST(MfdCompass, RoseLabelsStayOnTheirRadialsAsTheHeadingTurns) {
    // A label sits at its own bearing minus the heading. With heading 90, E (90 - 90 = 0) is at
    // the top and N (0 - 90 = -90) is at the left end. The rows at scale 2 repeat this with
    // doubled geometry.
    struct Case {
        double scale, heading;
        const char* label;
        bool at_top;  // else at the left end of the horizontal diameter
    } cases[] = {
        {1, 0, "N", true}, {1, 90, "E", true}, {1, 90, "N", false}, {2, 0, "N", true}, {2, 90, "N", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << "x heading " << c.heading << " " << c.label);
        test::Cockpit cp(scene({{"HEADING_DEG", c.heading}}), c.scale);
        cp.frames(1);
        const draw::Op* op = test::find_text(cp.ops(G_MFD, 1), c.label);
        // ASSERT rather than EXPECT, because the pointer is dereferenced just below; a missing
        // label ends the test here instead of crashing it.
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->kind, "vector");
        EXPECT_FLOAT_EQ(op->font_size, 13 * c.scale);
        const double cx = 137 * c.scale, cy = 190 * c.scale;
        // Truncated after scaling: 95 - 8 = 87 at scale 1 and 190 - 16 = 174 at scale 2. The top
        // label therefore starts at y = 190 - 87 = 103, or 380 - 174 = 206 at double size.
        const double inner = std::trunc(95 * c.scale - 8 * c.scale);  // inner end of the long ticks
        if (c.at_top) {
            EXPECT_EQ(op->y, cy - inner);
            // Centring halves the text width, so one pixel of rounding is allowed here, while the
            // radial position above must match exactly.
            EXPECT_NEAR(op->x + op->w / 2, cx, 1.0);
        } else {
            // Turned a quarter anticlockwise: the label's top edge faces the centre.
            EXPECT_EQ(op->x, cx - inner);
            // The turned text runs upwards from its anchor, so its middle lies half a width above
            // `y`, hence the minus sign.
            EXPECT_NEAR(op->y - op->w / 2, cy, 1.0);
        }
    }
}

TEST(MfdCompass, HeadingReadoutIsThreeDigitsInABoxNotchedOnTheRose) {
    // In the rose format the notch tip touches the top of the rose, 190 - 95 = 95. In the arc and
    // map formats it is at 121, four pixels above the top of the arc at 280 - 155 = 125. At scale
    // 2 these become 190 and 242.
    struct Case {
        int mode;
        double scale;
        float notch_y;  // tip of the notch
        bool filled;
    } cases[] = {{0, 1, 95, false}, {1, 1, 121, true}, {2, 1, 121, true}, {0, 2, 190, false}, {1, 2, 242, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.scale << "x");
        test::Cockpit cp(scene({{"HEADING_DEG", 5}}, {{"mcp_screen_mode", c.mode}}), c.scale);
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        const draw::Op* hdg = test::find_text(ops, "005");
        ASSERT_NE(hdg, nullptr);
        EXPECT_EQ(hdg->kind, "gdi");
        EXPECT_EQ(hdg->color, kWhite);
        EXPECT_NEAR(hdg->x + hdg->w / 2, 137 * c.scale, 1.0);
        // The box is recognised by its seven points, a count no other polyline on the display may
        // share or the size check fails. Point 3 is the notch tip, points 0 and 6 give the left
        // and right sides, and point 1 lies on the bottom edge.
        auto boxes = pick(ops, [](const draw::Op& op) { return op.op == draw::OpKind::Lines && op.p.size() == 7; });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->p[3].X, 137 * c.scale);
        EXPECT_EQ(boxes[0]->p[3].Y, c.notch_y);
        // The text sits inside the box, above its bottom edge.
        EXPECT_LE(hdg->y + hdg->h, boxes[0]->p[1].Y);
        EXPECT_GE(hdg->x, boxes[0]->p[0].X);
        EXPECT_LE(hdg->x + hdg->w, boxes[0]->p[6].X);
        // The arc and map formats put a near-black fill on the canvas and the rose format has
        // none, so the colour alone is enough to tell them apart here.
        auto fills = pick(ops, [](const draw::Op& op) { return op.op == draw::OpKind::FillPath && op.color == kNearBlack; });
        EXPECT_EQ(!fills.empty(), c.filled);
    }
}

// Tells the formats apart by counting the operations that are typical of each. The counts are
// exact, so adding another white line of width 2, or another near-black fill without antialiasing,
// to the display means revisiting the numbers here.
TEST(MfdCompass, EachFormatDrawsItsOwnFrameAtEveryScale) {
    for (double s : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << s << "x");
        for (int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode);
            // Heading 90 must appear as "090" and 35000 ft as "ALT 350", in hundreds of feet, in
            // the formats that show them.
            test::Cockpit cp(scene({{"HEADING_DEG", 90}, {"ALTITUDE_FT", 35000}}, {{"mcp_screen_mode", mode}}), s);
            const Ops& ops = cp.frame_ops(G_MFD, 1);
            ASSERT_FALSE(ops.empty());
            EXPECT_EQ(ops.front().op, draw::OpKind::Clear);
            // The compass arc spans 130 degrees from 205, so it is centred on 205 + 65 = 270.
            // Point 0 is the top left corner of the full circle's bounding box: centre (137, 280)
            // minus the radius 155 gives (-18, 125) at scale 1, partly off the bitmap.
            auto compass_arcs = pick(ops, [&](const draw::Op& op) {
                return op.op == draw::OpKind::Arc && op.color == kWhite && op.start == 205 && op.sweep == 130 &&
                       op.p[0].X == (137 - 155) * s && op.p[0].Y == (280 - 155) * s;
            });
            // Pen width 2 singles out these marks. The aircraft symbol is also made of white lines
            // but uses width 3, so it does not disturb the count.
            auto rose_marks = pick(ops, [](const draw::Op& op) {
                return op.op == draw::OpKind::Line && op.color == kWhite && op.width == 2;
            });
            const bool map = mode == 2, plan = mode == 3;
            // The map format records this arc twice and the arc format once. The rose and plan
            // formats must not have it at all.
            EXPECT_EQ(compass_arcs.size(), map ? 2u : mode == 1 ? 1u : 0u);
            EXPECT_EQ(test::find_text(ops, "ABV / BLW") != nullptr, map);
            EXPECT_EQ(test::find_text(ops, "ALT 350") != nullptr, map);
            // The rose's three 90-degree marks; arc and map: the half-range
            // ring's ticks, three of which fall below the bitmap.
            EXPECT_EQ(rose_marks.size(), mode == 0 ? 3u : plan ? 0u : 9u);
            // Aircraft symbol: three white lines of width 3 through the centre column.
            const double cy = (mode == 0 ? 190 : plan ? 180 : 280) * s;
            EXPECT_NE(find_line(ops, kWhite, (137 - 10) * s, cy, (137 + 10) * s, cy), nullptr);
            // The test on `aa` matters: the arc format also has a near-black path fill, behind the
            // heading box, yet must count zero masks. Dropping the condition would mix that fill
            // with the mask.
            auto mask = pick(ops, [&](const draw::Op& op) {
                return (op.op == draw::OpKind::FillPath || op.op == draw::OpKind::FillRect) && op.color == kNearBlack && !op.aa;
            });
            EXPECT_EQ(mask.size(), map || plan ? 1u : 0u);
            if (plan) {
                // In plan the mask is a rectangle whose far corner is (274, 35), so it covers a
                // strip 35 pixels high that ends at the right side of the bitmap, both scaled.
                EXPECT_EQ(mask[0]->op, draw::OpKind::FillRect);
                EXPECT_EQ(mask[0]->p[2].X, 274 * s);
                EXPECT_EQ(mask[0]->p[2].Y, 35 * s);
                const draw::Op* n = test::find_text(ops, "N");
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->kind, "gdi");
                // The plan ring has radius 105 around row 180, so its top is at 75. The N ends two
                // pixels above it, at 73, and the range text starts three pixels below it, at 78.
                EXPECT_EQ(n->y + n->h, (180 - 105 - 2) * s);
                const draw::Op* range = test::find_text(ops, "20");
                ASSERT_NE(range, nullptr);
                EXPECT_EQ(range->y, (180 - 105 + 3) * s);
                EXPECT_EQ(test::find_text(ops, "090"), nullptr);  // north-up: no heading readout
            } else {
                EXPECT_NE(test::find_text(ops, "090"), nullptr);
            }
            // Air data and wind in every format.
            EXPECT_NE(test::find_text(ops, "RADAR OFF"), nullptr);
            EXPECT_NE(test::find_text(ops, "UTC"), nullptr);
        }
    }
}

TEST(MfdCompass, RangeLabelsAtTheArcEndAndTheHalfRangeRing) {
    // The inner label is half the selected range, with a decimal only when it is needed: 5 gives
    // "2.5", while 20 gives "10" without ".0".
    struct Case {
        int range;
        const char* outer;
        const char* inner;
    } cases[] = {{5, "5", "2.5"}, {20, "20", "10"}, {320, "320", "160"}};
    for (int mode : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " range " << c.range);
            test::Cockpit cp(scene(json::object(), {{"mcp_screen_mode", mode}, {"mcp_map_escala", c.range}}));
            const Ops& ops = cp.frame_ops(G_MFD, 1);
            const draw::Op* outer = test::find_text(ops, c.outer);
            const draw::Op* inner = test::find_text(ops, c.inner);
            ASSERT_NE(outer, nullptr);
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(outer->x, 0);
            // Worked through: 0.444 x 155 = 68.82, so 280 - 68.82 - 7 = 204.18, truncated to 204.
            // The inner label gives 280 - 26.505 - 7 = 246.495, truncated to 246. The 7 centres
            // the text vertically on its point.
            EXPECT_EQ(outer->y, std::trunc(280 - 0.444 * 155 - 7));  // h = 15, halved to 7
            EXPECT_EQ(inner->y, std::trunc(280 - 0.171 * 155 - 7));
            // The inner label is centred on its column, 137 - 72.85 = 64.15, whereas the outer one
            // is pushed against the left edge, since the arc's end would lie outside the bitmap.
            EXPECT_NEAR(inner->x + inner->w / 2, 137 - 0.47 * 155, 1.0);
        }
    }
}

// Separates two things that both come from the selected heading: the text depends on
// `ap_show_hdg`, the marker does not. Plan shows neither, whatever the flag says.
TEST(MfdCompass, SelectedHeadingReadoutOnlyWithApShowHdgMarkerAlways) {
    for (int mode : {0, 1, 2, 3}) {
        for (int show : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " ap_show_hdg " << show);
            test::Cockpit cp(scene({{"HEADING_DEG", 0}, {"AP_HEADING_DEG", 30}}, {{"mcp_screen_mode", mode}}));
            cp.frames(1);
            // The AP panel recomputes its value every update; set it between frames.
            cp.host.set_published("ap_show_hdg", show);
            // The set value survives only until the next update, so this must be a redraw and not
            // another frame, and it has to follow the assignment directly.
            const Ops& ops = redraw(cp);
            const draw::Op* label = test::find_text(ops, "HDG");
            const draw::Op* value = test::find_text(ops, "030");
            const bool shown = show == 1 && mode != 3;
            ASSERT_EQ(label != nullptr, shown);
            ASSERT_EQ(value != nullptr, shown);
            if (shown) {
                const float y = mode == 0 ? 70 : 90;
                EXPECT_EQ(label->color, kMagenta);
                EXPECT_EQ(value->color, kMagenta);
                EXPECT_EQ(label->x, 63);
                EXPECT_EQ(label->y, y);
                // The value starts two pixels after the label: 63 + label width + 2.
                EXPECT_EQ(value->x, 65 + label->w);
                EXPECT_EQ(value->y, y);
            }
            // The marker: a dashed magenta line to the rose and a notched box.
            auto dashed = pick(ops, [](const draw::Op& op) {
                return op.op == draw::OpKind::Line && op.color == kMagenta && op.width == 2 && op.dash == 1;
            });
            auto box = pick(ops, [](const draw::Op& op) {
                return op.op == draw::OpKind::Path && op.color == kMagenta && op.width == 2;
            });
            EXPECT_EQ(dashed.size(), mode == 3 ? 0u : 1u);
            // ASSERT on the count, because `box[0]` is read below in the formats that have a
            // marker.
            ASSERT_EQ(box.size(), mode == 3 ? 0u : 1u);
            if (mode != 3) {
                // 30 degrees right of the heading: the notch tip on the rose.
                const double r = mode == 0 ? 95 : 155, cy = mode == 0 ? 190 : 280;
                const auto& tip = box[0]->figures.at(0).p.at(0);
                // The selected heading is 30 and the aircraft's is 0. On the rose the tip is at
                // 137 + 47.5 = 184.5 and 190 - 82.27 = 107.73; on the arc it is at 214.5 and
                // 145.77. These come from a rotation, hence a small tolerance in place of exact
                // equality.
                EXPECT_NEAR(tip.X, 137 + r * std::sin(30 * M_PI / 180), 0.01);
                EXPECT_NEAR(tip.Y, cy - r * std::cos(30 * M_PI / 180), 0.01);
            }
        }
    }
}

// ---- pointers ------------------------------------------------------------------------

TEST(MfdPointers, VorCourseTurnsWithCourseMinusHeading) {
    // The line is turned by course minus heading: 90 - 90 = 0 points up, 0 - 90 = -90 points left,
    // 180 - 0 points down. Its ends are truncated from 0.85 x 95 = 80.75 to 80 and from 0.3 x 95 =
    // 28.5 to 28.
    struct Case {
        double course, heading;
        float x1, y1, x2, y2;  // head line, 0.85 R to 0.3 R
    } cases[] = {
        {90, 90, 137, 190 - 80, 137, 190 - 28},
        {0, 90, 137 - 80, 190, 137 - 28, 190},
        {180, 0, 137, 190 + 80, 137, 190 + 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "course " << c.course << " heading " << c.heading);
        // Source 0 selects VOR 1 for the course pointer. The signal is left unset on purpose, so
        // that the checks below also cover the state without reception.
        test::Cockpit cp(
            scene({{"NAV1_COURSE_DEG", c.course}, {"HEADING_DEG", c.heading}}, {{"mcp_show_vor1_needle", 0}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        EXPECT_NE(find_line(ops, kGreen, c.x1, c.y1, c.x2, c.y2), nullptr);
        // No reception: dashes, but the course and the pointer stay.
        EXPECT_NE(test::find_text(ops, "VOR 1"), nullptr);
        EXPECT_NE(test::find_text(ops, "- - - NM"), nullptr);
        EXPECT_NE(test::find_text(ops, "- - -"), nullptr);
        EXPECT_NE(test::find_text(ops, "CRS " + std::string(c.course == 0 ? "000" : c.course == 90 ? "090" : "180")),
                  nullptr);
    }
}

TEST(MfdPointers, Vor1DeviationBarByFormatAndScale) {
    // The half length is a quarter of the radius, truncated after scaling: 95 / 4 gives 23, 155 /
    // 4 gives 38, and at scale 2 190 / 4 gives 47 and 310 / 4 gives 77. The offset is scaled
    // before truncation too, which is why 55 becomes 111 and not 110. A signal of -1 still draws
    // the bar; only 0 removes it.
    struct Case {
        int mode;
        double scale, signal;
        float dx;     // bar offset right of the centre
        float half;   // trunc(R / 4)
        bool drawn;
    } cases[] = {
        {0, 1, 1, 55, 23, true},   {1, 1, 1, 62, 38, true},   {0, 2, 1, 111, 47, true},
        {1, 2, 1, 124, 77, true},  {0, 1, -1, 55, 23, true},  {0, 1, 0, 55, 23, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.scale << "x signal " << c.signal);
        test::Cockpit cp(scene({{"NAV1_COURSE_DEVIATION", 127}, {"NAV1_SIGNAL", c.signal}},
                               {{"mcp_screen_mode", c.mode}, {"mcp_show_vor1_needle", 0}}),
                         c.scale);
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        const float cx = 137 * c.scale, cy = (c.mode == 0 ? 190 : 280) * c.scale;
        EXPECT_EQ(find_line(ops, kGreen, cx + c.dx, cy - c.half, cx + c.dx, cy + c.half) != nullptr, c.drawn);
        // Four white dots either side of the pointer.
        auto dots = pick(ops, [&](const draw::Op& op) {
            // The dots are identified by a bounding box 6 pixels wide, taken from opposite corners
            // 0 and 2. They are expected even in the row without a signal, where the bar itself is
            // missing.
            return op.op == draw::OpKind::Ellipse && op.color == kWhite && op.p[2].X - op.p[0].X == 6 * c.scale;
        });
        EXPECT_EQ(dots.size(), 4u);
    }
}

TEST(MfdPointers, ToFromMarkOnlyWithTheFlagsClear) {
    // The rows 0x80 and 0x7F together show that bit 0x80 alone among the low eight hides the mark.
    // GPS driving the needle hides it as well, and so does a to/from value of zero. A positive
    // value puts the tip towards the head at 190 - 28 = 162, a negative one towards the tail at
    // 218.
    struct Case {
        int flags;
        double gps, to_from;
        float tip_y;  // 0: no mark
    } cases[] = {
        {0, 0, 1, 190 - 28}, {0, 0, -1, 190 + 28}, {0, 0, 0, 0}, {0x80, 0, 1, 0}, {0x7F, 0, 1, 190 - 28}, {0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " gps " << c.gps << " to/from " << c.to_from);
        test::Cockpit cp(scene({{"NAV1_FLAGS", c.flags}, {"GPS_DRIVES_NAV", c.gps}, {"NAV1_TO_FROM", c.to_from}},
                               {{"mcp_show_vor1_needle", 0}}));
        cp.frames(1);
        // The mark and the course arrowhead are both green three-point paths. They are told apart
        // by the first point: the arrowhead's is on the rose at 190 - 95 = 95. This holds only
        // while course and heading are equal, so neither is set in the scenario.
        auto marks = pick(cp.ops(G_MFD, 1), [](const draw::Op& op) {
            return op.op == draw::OpKind::Path && op.color == kGreen && op.figures.size() == 1 && op.figures[0].p.size() == 3 &&
                   op.figures[0].p[0].Y != 190 - 95;  // not the arrowhead
        });
        ASSERT_EQ(marks.size(), c.tip_y != 0 ? 1u : 0u);
        if (c.tip_y != 0) {
            EXPECT_EQ(marks[0]->figures[0].p[0].X, 137);
            EXPECT_EQ(marks[0]->figures[0].p[0].Y, c.tip_y);
            EXPECT_TRUE(marks[0]->figures[0].closed);
        }
    }
}

TEST(MfdPointers, CrossTrackErrorLimitedToFiveNauticalMiles) {
    // Built from the same factor as the display's conversion, so that 9 * nm turns back into 9
    // without a rounding difference from the exact 1852 m.
    const double nm = 1 / 0.0005399568;  // metres per nautical mile as the display converts
    // Deflection grows in proportion up to 5 NM and stays there beyond it. At 2.1 NM the rose
    // gives 55 x 2.1 / 5 = 23.1, so 23, and the arc 65 x 2.1 / 5 = 27.3, so 27; at 9 NM they stop
    // at 55 and 65. The hollow pointer uses 55 in both formats and draws two lines, two pixels
    // either side of that value, such as 57 and 53.
    struct Case {
        int mode;
        double metres;
        float course_bar;     // FMS 1 on the course pointer
        float second_bars[2]; // hollow FMS pointer
    } cases[] = {
        {0, 9 * nm, 55, {57, 53}},    {1, 9 * nm, 65, {57, 53}},     {0, -9 * nm, -55, {-53, -57}},
        {0, 2.1 * nm, 23, {25, 21}},  {1, 2.1 * nm, 27, {25, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " xtk " << c.metres / nm);
        test::Cockpit cp(
            scene({{"GPS_CROSS_TRACK_M", c.metres},
                   {"GPS_DESIRED_TRACK_RAD", 0},
                   {"GPS_WP_DISTANCE_M", 18520},
                   {"GPS_WP_IDENT", "ROSGO"}},
                               {{"mcp_screen_mode", c.mode}, {"mcp_show_vor1_needle", 2}, {"mcp_show_vor2_needle", 2}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        // The bar's half length is the truncated quarter radius, as for the VOR bar: 23 on the
        // rose and 38 on the arc.
        const float cy = c.mode == 0 ? 190 : 280, half = c.mode == 0 ? 23 : 38;
        EXPECT_NE(find_line(ops, kMagenta, 137 + c.course_bar, cy - half, 137 + c.course_bar, cy + half), nullptr);
        for (float b : c.second_bars)
            EXPECT_NE(find_line(ops, kMagenta, 137 + b, cy - half, 137 + b, cy + half), nullptr) << b;
        // The text blocks of both sides.
        auto fms = pick(ops, [](const draw::Op& op) { return op.op == draw::OpKind::Text && op.text == "FMS1"; });
        ASSERT_EQ(fms.size(), 2u);
        EXPECT_EQ(fms[0]->x, 0);
        EXPECT_EQ(fms[1]->x, 157);
        EXPECT_NE(test::find_text(ops, "DTK 000"), nullptr);
        EXPECT_NE(test::find_text(ops, "10.0 NM"), nullptr);
        EXPECT_NE(test::find_text(ops, "ROSGO"), nullptr);
        // The hollow pointer's dots are drawn with the wider pen.
        auto wide_dots = pick(ops, [](const draw::Op& op) { return op.op == draw::OpKind::Ellipse && op.width == 2; });
        EXPECT_EQ(wide_dots.size(), 4u);
    }
}

TEST(MfdPointers, DmeDistanceFieldOrDashes) {
    // Distances from 0 to 999 are shown; 1000 and negative values give dashes. The number is
    // left-aligned in five columns before " NM", which explains the differing gaps: "12.3" gets
    // one padding space and "0.0" two, so the unit stays in place.
    struct Case {
        double dme;
        const char* shown;
    } cases[] = {{12.34, "12.3  NM"}, {1000, "- - -"}, {999, "999.0 NM"}, {0, "0.0   NM"}, {-0.5, "- - -"}};
    // Both positions come from fixed template texts and not from the distance on show, so the
    // field must start at the same x in each row, dashes included.
    const int left_x = 137 - width15("CRS 000") - 20;
    const int right_x = 274 - width15("000.0 NM");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DME " << c.dme);
        test::Cockpit cp(scene({{"NAV1_SIGNAL", 1},
                                {"NAV1_DME_NM", c.dme},
                                {"NAV2_SIGNAL", 1},
                                {"NAV2_DME_NM", c.dme},
                                {"NAV1_IDENT", "SNV"},
                                {"NAV2_IDENT", "OKR"}},
                               {{"mcp_show_vor1_needle", 0}, {"mcp_show_vor2_needle", 0}}));
        cp.frames(1);
        // The text must match completely. Signals and idents are stated for both receivers so
        // that, in the rows expecting dashes, the distance is the reason for them; the position
        // checks below tie both hits to the distance field.
        auto shown = pick(cp.ops(G_MFD, 1), [&](const draw::Op& op) { return op.op == draw::OpKind::Text && op.text == c.shown; });
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0]->x, left_x);
        EXPECT_EQ(shown[1]->x, right_x);
        for (const auto* op : shown) EXPECT_EQ(op->y, 44);
    }
}

TEST(MfdPointers, SecondPointerBearingReducedOnceAbove360) {
    // The shown bearing is heading plus relative bearing, less 360 only when the sum exceeds 360:
    // 350 + 20 = 370 becomes 010, while 180 + 180 = 360 stays "360" and is not turned into "000".
    struct Case {
        double heading, relative;
        const char* shown;
    } cases[] = {{350, 20, "BRG 010"}, {180, 180, "BRG 360"}, {90, 35, "BRG 125"}, {0, 0, "BRG 000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        test::Cockpit cp(scene(
            {{"HEADING_DEG", c.heading}, {"NAV2_BEARING_DEG", c.relative}, {"NAV2_SIGNAL", 1}, {"NAV2_IDENT", "OKR"}},
                               {{"mcp_show_vor2_needle", 0}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        const draw::Op* brg = test::find_text(ops, c.shown);
        ASSERT_NE(brg, nullptr);
        // The bearing shares the left edge of the DME field, set by the same template, and stands
        // one row above it at y 31 instead of 44.
        EXPECT_EQ(brg->x, 274 - width15("000.0 NM"));
        EXPECT_EQ(brg->y, 31);
        EXPECT_EQ(brg->color, 0xFFFF40u);
        EXPECT_EQ(test::find_text(ops, "OKR")->x, 157);
    }
}

TEST(MfdPointers, AdfNeedleFollowsTheBearingAndParksWithoutSignal) {
    // The tip lies on the rose, 95 pixels from (137, 190). Bearing 0 gives (137, 95) and -90 gives
    // (42, 190). The last row keeps -90 but removes the signal, and the tip moves to 137 + 95 =
    // 232, so the received bearing is ignored there.
    struct Case {
        int source;  // 1: course pointer, 1 on the second side too
        double signal, bearing;
        float tip_x, tip_y;
        const char* ident;
    } cases[] = {
        {1, 1, 0, 137, 95, "NDB"},    // straight ahead
        {1, 1, -90, 42, 190, "NDB"},  // off the left wing
        {1, 0, -90, 232, 190, "- - -"},  // no signal: parked at 90
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << " bearing " << c.bearing);
        test::Cockpit cp(scene({{"ADF_SIGNAL", c.signal}, {"ADF_BEARING_DEG", c.bearing}, {"ADF_IDENT", "NDB"}},
                               {{"mcp_show_vor1_needle", c.source}, {"mcp_show_vor2_needle", c.source}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        // The solid and the hollow needle each contribute one cyan path whose first point is the
        // tip. With both sides on the ADF the two tips must coincide.
        auto heads = pick(ops, [](const draw::Op& op) { return op.op == draw::OpKind::Path && op.color == kCyan; });
        ASSERT_EQ(heads.size(), 2u);  // solid and hollow needle
        for (const auto* h : heads) {
            EXPECT_EQ(h->figures.at(0).p.at(0).X, c.tip_x);
            EXPECT_EQ(h->figures.at(0).p.at(0).Y, c.tip_y);
        }
        auto idents = pick(ops, [&](const draw::Op& op) { return op.op == draw::OpKind::Text && op.text == c.ident; });
        EXPECT_EQ(idents.size(), 2u);
        EXPECT_NE(test::find_text(ops, "ADF1"), nullptr);
        EXPECT_NE(test::find_text(ops, "ADF2"), nullptr);
    }
}

// Both receivers have a signal throughout, so a missing pointer can only come from the format or
// from the selection. Mode 0 with source 0 is the one combination that draws, and it guards
// against the test passing because nothing was drawn at all.
TEST(MfdPointers, NoPointersInMapAndPlanOrWithSelectionThree) {
    for (int mode : {0, 2, 3}) {
        for (int source : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " source " << source);
            test::Cockpit cp(
                scene({{"NAV1_SIGNAL", 1}, {"NAV2_SIGNAL", 1}},
                                   {{"mcp_screen_mode", mode}, {"mcp_show_vor1_needle", source}, {"mcp_show_vor2_needle", source}}));
            const Ops& ops = cp.frame_ops(G_MFD, 1);
            const bool drawn = mode == 0 && source == 0;
            EXPECT_EQ(test::find_text(ops, "VOR 1") != nullptr, drawn);
            EXPECT_EQ(test::find_text(ops, "VOR 2") != nullptr, drawn);
            // Text is left out because some air-data labels are green in each format. The
            // range-to-altitude arc is green too and can appear in the map format, so this
            // scenario must not have the aircraft climbing or descending towards a selected
            // altitude.
            auto green = pick(ops, [](const draw::Op& op) { return op.color == kGreen && op.op != draw::OpKind::Text; });
            EXPECT_EQ(!green.empty(), drawn);
        }
    }
}

// ---- air data, wind, range-to-altitude arc ------------------------------------------

TEST(MfdAirData, FieldsPlacedByTheirTemplates) {
    // Mach 0.5, TAT -45 C, GS 250 kt, UTC 09:05, SAT -50 C.
    test::Cockpit cp(scene({{"MACH_X20480", 10240},
                            {"TAT_C_X256", -45.0 / 256},
                            {"GROUND_SPEED_MS", 128.6},
                            {"UTC_HOURS", 9},
                            {"UTC_MINUTES", 5},
                            {"SAT_C", -50}}));
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    // Widths of the templates, not of the current values. The layout follows from these alone, so
    // the fields do not shift sideways as digits change.
    const int wU = width15("UTC00:00"), wT = width15("TAS000"), wG = width15("GS000"), wA = width15("TAT-00C");
    // GS is centred on column 137 and TAT is flush with the right edge at 274. `d` is where the GS
    // field ends; SAT is centred between there and TAT, just as TAS is centred between the end of
    // UTC and the start of GS. The halves are integer divisions and must be taken in this order to
    // hit the same pixel.
    const int xg = 137 - wG / 2, d = xg + wG, xt = 274 - wA;
    struct Item {
        const char* label;
        int x;
        const char* value;
    } items[] = {
        {"UTC", 0, "09:05"},
        {"TAS", (xg - wU) / 2 + wU - wT / 2, "287"},  // 39 x 0.5 x sqrt(228.15 / 1.05)
        {"GS", xg, "250"},
        {"SAT", (xt - d) / 2 + d - wA / 2, "-50C"},
        {"TAT", xt, "-45C"},
    };
    for (const auto& it : items) {
        SCOPED_TRACE(it.label);
        const draw::Op* label = test::find_text(ops, it.label);
        const draw::Op* value = test::find_text(ops, it.value);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(label->x, it.x);
        EXPECT_EQ(label->y, 18);
        EXPECT_EQ(label->color, std::string(it.label) == "UTC" ? 0x80FFFFu : kGreen);
        // The value begins exactly where its label ends, so the label is measured by its own width
        // here and not by the template's.
        EXPECT_EQ(value->x, it.x + width15(it.label));
        EXPECT_EQ(value->y, 18);
        EXPECT_EQ(value->color, kWhite);
        EXPECT_EQ(value->bg, 0x020202u);
    }
    // Flush right by the template, whatever the digits.
    EXPECT_EQ(test::find_text(ops, "TAT")->x + wA, 274);
    const draw::Op* radar = test::find_text(ops, "RADAR OFF");
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->x, 0);
    EXPECT_EQ(radar->y, 5);
}

TEST(MfdAirData, TemperatureBelowAbsoluteZeroGivesNoSpeedNotNan) {
    // -300 C is -26.85 K, so the square root in the airspeed formula would be of a negative number
    // and give NaN.
    test::Cockpit cp(scene({{"MACH_X20480", 10240}, {"TAT_C_X256", -300.0 / 256}}));
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    const draw::Op* tas = test::find_text(ops, "TAS");
    ASSERT_NE(tas, nullptr);
    // The speed is found by its place, directly after the TAS label on row 18, because its text is
    // what the test is about. Exactly one text may stand there.
    auto after = pick(ops, [&](const draw::Op& op) { return op.op == draw::OpKind::Text && op.x == tas->x + tas->w && op.y == 18; });
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->text, "0");
    // The impossible temperature is still shown as received; only the speed derived from it is
    // replaced by 0.
    EXPECT_NE(test::find_text(ops, "-300C"), nullptr);
}

TEST(MfdAirData, AltitudeItemsRightAlignedInTheMapFormat) {
    test::Cockpit cp(scene({{"ALTITUDE_FT", 5000}}, {{"mcp_screen_mode", 2}}), 2);
    const Ops& ops = cp.frame_ops(G_MFD, 1);
    const draw::Op* caption = test::find_text(ops, "ABV / BLW");
    const draw::Op* alt = test::find_text(ops, "ALT 050");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(alt, nullptr);
    // At scale 2 the bitmap is 548 wide, and the caption ends 10 pixels before its edge. The
    // altitude line below takes the caption's left edge instead of being aligned by its own width.
    EXPECT_EQ(caption->x + caption->w, 548 - 10);
    EXPECT_EQ(caption->y, 174);
    EXPECT_EQ(alt->x, caption->x);
    EXPECT_EQ(alt->y, 200);
}

TEST(MfdWind, TextAndArrowRelativeToTheHeading) {
    // Wind from 270 with heading 360 comes from the left, and from 0 with heading 0 from straight
    // ahead. In plan the text and the arrow both sit 20 pixels higher, 73 and 98 instead of 93 and
    // 118, so the arrow stays 25 below the text.
    struct Case {
        int mode;
        double from, heading;
        float text_y, arrow_y;
    } cases[] = {{1, 270, 360, 93, 118}, {3, 270, 360, 73, 98}, {0, 0, 0, 93, 118}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wind from " << c.from << " heading " << c.heading);
        test::Cockpit cp(scene({{"WIND_FROM_DEG", c.from}, {"WIND_SPEED_KT", 30}, {"HEADING_DEG", c.heading}},
                               {{"mcp_screen_mode", c.mode}}));
        const Ops& ops = cp.frame_ops(G_MFD, 1);
        const std::string s = c.from == 0 ? "000 / 30" : "270 / 30";
        const draw::Op* t = test::find_text(ops, s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, 7);
        EXPECT_EQ(t->y, c.text_y);
        // The shaft: 22 pixels through (15, arrow_y); barbs meet at its downwind end.
        auto shaft = pick(ops, [&](const draw::Op& op) {
            return op.op == draw::OpKind::Line && op.color == kWhite && std::fabs(op.p[0].X + op.p[1].X - 30) <= 1 &&
                   std::fabs(op.p[0].Y + op.p[1].Y - 2 * c.arrow_y) <= 1 &&
                   std::hypot(op.p[1].X - op.p[0].X, op.p[1].Y - op.p[0].Y) > 20;
        });
        ASSERT_EQ(shaft.size(), 1u);
        // The shaft is drawn from its upwind to its downwind end, and the checks below rely on
        // that order of the two points.
        const auto up = shaft[0]->p[0], down = shaft[0]->p[1];
        auto barbs = pick(ops, [](const draw::Op& op) {
            return op.op == draw::OpKind::Path && op.color == kWhite && op.figures.size() == 1 && !op.figures[0].closed &&
                   op.figures[0].p.size() == 3;
        });
        ASSERT_EQ(barbs.size(), 1u);
        // The barbs form one open path of three points, with the joint in the middle, so points 0
        // and 2 are the free ends.
        const auto& b = barbs[0]->figures[0].p;
        EXPECT_EQ(b[1].X, down.X);
        EXPECT_EQ(b[1].Y, down.Y);
        if (c.from == 270) {
            // From the left: horizontal, upwind end on the left, barbs
            // opening back to the left, one either side of the shaft.
            EXPECT_LE(std::fabs(up.Y - down.Y), 1);
            EXPECT_LT(up.X, down.X);
            EXPECT_LT(b[0].X, down.X);
            EXPECT_LT(b[2].X, down.X);
            // A negative product means the two free ends have opposite signs relative to the
            // shaft, one above and one below, without fixing which comes first.
            EXPECT_LT((b[0].Y - down.Y) * (b[2].Y - down.Y), 0);
        } else {
            // On the nose: pointing down, barbs opening upwards.
            EXPECT_EQ(up.X, down.X);
            EXPECT_LT(up.Y, down.Y);
            EXPECT_LT(b[0].Y, down.Y);
            EXPECT_LT(b[0].X, down.X);
            EXPECT_GT(b[2].X, down.X);
        }
    }
}

TEST(MfdRangeToAltitude, ArcWhereTheSelectedAltitudeIsReached) {
    // Worked through: 5000 ft at 25 ft/s take 200 s, in which 250 kt cover 13.9 nm; 13.9 / 20 x
    // 155 = 107.6 pixels. With range 10 the radius would be 215, past the limit of 155 - 10 = 145,
    // and with range 320 it would be about 6.7, below the minimum of 8.
    struct Case {
        int mode, range;
        double vs_fps;
        double radius;  // 0: no arc
    } cases[] = {
        {1, 20, 25, 107.6},  // 3 min 20 s at 250 kt: 13.9 nm of 20
        {2, 20, 25, 107.6},
        {1, 20, -25, 107.6},  // descending the same distance
        {1, 10, 25, 0},       // beyond R - 10
        {1, 0, 25, 0},        // no range to scale by
        {1, 20, 1.3, 0},     // 78 ft/min counts as level
        {1, 320, 25, 0},      // within 8 of the centre
        {0, 20, 25, 0},       // rose: no arc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " range " << c.range << " vs " << c.vs_fps);
        // The selected altitude is put 5000 ft above or below the aircraft to agree with the sign
        // of the vertical speed, so climb and descent have the same distance to go and the same
        // radius.
        test::Cockpit cp(scene({{"AP_ALTITUDE_FT", c.vs_fps < 0 ? 0 : 10000},
                                {"ALTITUDE_FT", 5000},
                                {"VERTICAL_SPEED_FPS", c.vs_fps},
                                {"GROUND_SPEED_MS", 128.6}},
                               {{"mcp_screen_mode", c.mode}, {"mcp_map_escala", c.range}}));
        cp.frames(1);
        auto arcs = pick(cp.ops(G_MFD, 1), [](const draw::Op& op) { return op.op == draw::OpKind::Arc && op.color == kGreen; });
        ASSERT_EQ(arcs.size(), c.radius > 0 ? 1u : 0u);
        if (c.radius > 0) {
            const auto* a = arcs[0];
            EXPECT_EQ(a->start, 245);
            EXPECT_EQ(a->sweep, 50);
            // The ends of the bounding box give the diameter, so the expected radius is doubled.
            // The tolerance covers the radius being rounded to one decimal in the table. Both
            // centre checks must agree with the aircraft's position at (137, 280).
            EXPECT_NEAR(a->p[2].X - a->p[0].X, 2 * c.radius, 0.2);
            EXPECT_NEAR((a->p[0].X + a->p[2].X) / 2, 137, 1e-3);
            EXPECT_NEAR((a->p[0].Y + a->p[2].Y) / 2, 280, 1e-3);
        }
    }
}

// ---- frame ------------------------------------------------------------------------

TEST(MfdFrame, DpAndMfdPlacementsDrawOneAtATime) {
    test::Cockpit cp(R"({"placements": [{"gauge": "MFD", "param": "dp"}, {"gauge": "MFD", "param": "mfd"},
                                        {"gauge": "MFD", "param": "vc"}, {"gauge": "MFD", "param": "x"}]})");
    struct Case {
        // `dp` is drawn with the main window alone, `mfd` whenever the popup is open, even without
        // the main window, and `vc` when neither is open. The parameter "x" matches none of these
        // and is expected to be drawn in each row.
        bool main, popup;
        bool dp, mfd, vc;
    } cases[] = {
        {true, false, true, false, false},
        {true, true, false, true, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
    };
    // The four placements follow one another in the order of the scenario, so offsets 0 to 3 from
    // here mean dp, mfd, vc and x.
    const int first = cp.host.first_placement(G_MFD);
    auto& ps = cp.host.placements();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "main " << c.main << " popup " << c.popup);
        // One cockpit serves all rows, so the window states carry over; both windows are set each
        // time to leave nothing from the previous row.
        cp.host.set_window(0, c.main);
        cp.host.set_window(310, c.popup);
        cp.frames(1);
        EXPECT_EQ(ps[first].drawn, c.dp);
        EXPECT_EQ(ps[first + 1].drawn, c.mfd);
        EXPECT_EQ(ps[first + 2].drawn, c.vc);
        EXPECT_TRUE(ps[first + 3].drawn);
        // `dp` was drawn in the first row, so an empty canvas later also shows that a skipped
        // placement does not keep the recording of an earlier frame.
        EXPECT_EQ(ps[first].canvases.at(1)->ops().empty(), !c.dp);
    }
}

TEST(MfdFrame, BadSimValuesStillDrawAFrameWithFiniteCoordinates) {
    // Besides NaN and the infinities, 1e300 is finite as a double but far outside the range of
    // float and of the integer types, so it reaches conversions that a plain check for finite
    // input would let through.
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300};
    const uint32_t ids[] = {6,  7,  19, 20, 31, 35, 39, 40,  45,  46,  49,  58,  59,  64,  74,  81,  107,
                            109, 341, 343, 344, 350, 556, 832, 835, 837, 838, 848, 853};
    // Mode 7 is none of the four formats; it too must produce a frame that begins with a clear.
    for (int mode : {0, 1, 2, 3, 7}) {
        for (double v : bad) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " value " << v);
            // The needle sources vary with the mode so that different pointer drawings meet the
            // bad values: 0 and 1 on the rose, 1 and 2 on the arc. The arc format also gets a map
            // range of 0, which adds a possible division by zero.
            test::Cockpit cp(scene(json::object(), {{"mcp_screen_mode", mode},
                                                    {"mcp_show_vor1_needle", mode % 3},
                                                    {"mcp_show_vor2_needle", (mode + 1) % 3},
                                                    {"mcp_map_escala", mode == 1 ? 0 : 5}}));
            for (uint32_t id : ids) {
                // Variable 46 is set as an integer. The value goes through `trunc_i32` because a
                // plain C++ cast of NaN or an out-of-range double to an integer is undefined.
                if (id == 46)
                    cp.host.set_int(id, host::trunc_i32(v));
                else
                    cp.host.set_real(id, v);
            }
            cp.frames(2);
            const Ops& ops = cp.ops(G_MFD, 1);
            ASSERT_FALSE(ops.empty());
            EXPECT_EQ(ops.front().op, draw::OpKind::Clear);
            // Covers the three places where an operation keeps coordinates: its points, the points
            // of its figures, and its own x and y. ASSERT ends the whole test at the first bad
            // one, and the trace above names the mode and value that led to it.
            for (const auto& op : ops) {
                for (const auto& p : op.p) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << op.op;
                for (const auto& fig : op.figures)
                    for (const auto& p : fig.p) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << op.op;
                ASSERT_TRUE(std::isfinite(op.x) && std::isfinite(op.y)) << op.op;
            }
        }
    }
}

}  // namespace
