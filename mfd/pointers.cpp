// MFD pointers: the course pointer (VOR 1, ADF 1, FMS 1) with its dots,
// deviation bar and TO/FROM mark, the second pointer (VOR 2, ADF 2, hollow
// FMS), and the text block of each at the top of the display.
#include <string>

#include "host/units.h"
#include "mfd/mfd.h"
#include "module/display.h"
#include "module/text.h"

namespace mfd {
namespace {

using draw::PointF;
using module::px;

enum Source { SRC_VOR = 0, SRC_ADF = 1, SRC_FMS = 2 };

// With no station received the needle parks at 90 degrees, pointing to the
// right wing, as a receiver's needle does without signal.
constexpr double kAdfParked = 90;

PointF pt(double x, double y) { return {static_cast<float>(px(x)), static_cast<float>(px(y))}; }

// Fractions of R, truncated to whole pixels.
int of_r(const Frame& f, double fraction) { return px(fraction * f.R); }

bool dme_valid(double nm) { return nm >= 0 && nm <= 999; }

std::string dme_text(double nm) { return dme_valid(nm) ? module::format("%-5.1f NM", nm) : "- - -"; }

double adf_angle(const Frame& f) {
    return f.in[host::ADF_SIGNAL] != 0 ? f.in[host::ADF_BEARING_DEG] : kAdfParked;
}

// The cross-track error the FMS pointers show: within 5 nautical miles.
float cross_track(const Frame& f) {
    float x = f.in.xtk;
    if (x > 5) x = 5;
    if (x < -5) x = -5;
    return x;
}

// ---- shapes, in the frame turned to the pointer's angle ------------------------

void arrowhead(Frame& f, PathId id, const draw::Pen& pen, double half_width) {
    const PointF pts[] = {pt(0, -f.R), pt(half_width * f.sx, -of_r(f, 0.85)), pt(-half_width * f.sx, -of_r(f, 0.85))};
    outline(f, id, pen, pts, 3);
}

void solid_course_pointer(Frame& f, const draw::Pen& pen) {
    line(f.g, pen, 0, -of_r(f, 0.85), 0, -of_r(f, 0.3));
    arrowhead(f, PATH_CRS_HEAD, pen, 5);
    line(f.g, pen, 0, f.R, 0, of_r(f, 0.3));
}

// Two parallel lines 4 sx apart from y1 to y2.
void double_line(Frame& f, const draw::Pen& pen, double y1, double y2) {
    line(f.g, pen, -2 * f.sx, y1, -2 * f.sx, y2);
    line(f.g, pen, 2 * f.sx, y1, 2 * f.sx, y2);
}

void deviation_bar(Frame& f, const draw::Pen& pen, double x) {
    line(f.g, pen, x, -of_r(f, 0.25), x, of_r(f, 0.25));
}

void dot(Frame& f, const draw::Pen& pen, double x, double y, double size) {
    f.g.DrawEllipse(pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(size * f.sx),
                    static_cast<float>(size * f.sy));
}

// The four deviation dots of the course pointer.
void course_dots(Frame& f) {
    const double sx = f.sx, sy = f.sy;
    const int q = f.R / 4, h = f.R / 2;
    if (f.in.format == ROSE) {
        dot(f, f.white1, px(-q - 6 * sx), -3.5 * sy, 6);
        dot(f, f.white1, px(-h - 6 * sx), -3.5 * sy, 6);
        dot(f, f.white1, q, px(-3 * sy), 6);
        dot(f, f.white1, h, px(-3 * sy), 6);
    } else {
        for (double x : {-36.0, -66.0, 30.0, 60.0}) dot(f, f.white1, px(x * sx), px(-3 * sy), 6);
    }
}

void second_fms_dots(Frame& f) {
    const double sx = f.sx, y = -3.5 * f.sy;
    const int q = f.R / 4, h = f.R / 2;
    dot(f, f.white2, px(-q - 7 * sx), y, 7);
    dot(f, f.white2, px(-h - 7 * sx), y, 7);
    dot(f, f.white2, q, y, 7);
    dot(f, f.white2, h, y, 7);
}

// Three edges pointing at the arrowhead (TO, sign 1) or the tail (FROM, -1).
void to_from_mark(Frame& f, int sign) {
    const PointF pts[] = {pt(0, -sign * of_r(f, 0.3)), pt(6 * f.sx, -sign * of_r(f, 0.17)),
                          pt(-6 * f.sx, -sign * of_r(f, 0.17))};
    outline(f, PATH_TO_FROM, f.green1, pts, 3);
}

// ---- text blocks -------------------------------------------------------------

struct Block {
    int label_x, data_x, y1, y2;
};

// Left block: data column ending 20 sx short of the middle.
Block left_block(Frame& f, const char* reference) {
    return {0, px(f.W / 2 - text_width(f, reference) - 20 * f.sx), f.y(31), f.y(44)};
}

// Right block: labels beside the compass centre, data flush right.
Block right_block(Frame& f, const char* reference) {
    return {px(f.cx + 20 * f.sx), f.W - text_width(f, reference), f.y(31), f.y(44)};
}

void fms_text(Frame& f, const Block& b) {
    draw::SetTextColor(f.dc, TEXT_MAGENTA);
    module::text(f, b.label_x, b.y1, "FMS1");
    const double distance = f.in[host::GPS_WP_DISTANCE_M];
    if (distance > 0) {
        module::text(f, b.data_x, b.y1,
             module::format("DTK %03.0f", f.in[host::GPS_DESIRED_TRACK_RAD] * 57.3));
        module::text(f, b.data_x, b.y2, module::format("%-.1f NM", distance * host::NM_PER_METRE));
        module::text(f, b.label_x, b.y2, f.in.str(host::GPS_WP_IDENT));
    } else {
        module::text(f, b.data_x, b.y1, "DTK - - -");
        module::text(f, b.data_x, b.y2, "- - - NM");
        module::text(f, b.label_x, b.y2, "- - -");
    }
}

// Both ADF selections show the one receiver: label and identifier only.
void adf_text(Frame& f, int x, const char* label) {
    draw::SetTextColor(f.dc, TEXT_CYAN);
    module::text(f, x, f.y(31), label);
    module::text(f, x, f.y(44),
         f.in[host::ADF_SIGNAL] > 0 ? std::string(f.in.str(host::ADF_IDENT))
                                            : std::string("- - -"));
}

double fms_track(const Frame& f) {
    return f.in[host::GPS_DESIRED_TRACK_RAD] * host::DEG_PER_RAD - f.heading;
}

// An FMS pointer's text block, then its angle.
double fms_pointer_angle(Frame& f, const Block& b) {
    fms_text(f, b);
    return fms_track(f);
}

// ---- course pointer ------------------------------------------------------------

void vor1(Frame& f) {
    const Block b = left_block(f, "CRS 000");
    draw::SetTextColor(f.dc, TEXT_GREEN);
    const double course = f.in[host::NAV1_COURSE_DEG];
    module::text(f, b.data_x, b.y1, module::format("CRS %03.0f", course));
    module::text(f, 0, b.y1, "VOR 1");
    if (f.in[host::NAV1_SIGNAL] > 0) {
        module::text(f, 0, b.y2, f.in.str(host::NAV1_IDENT));
        module::text(f, b.data_x, b.y2, dme_text(f.in[host::NAV1_DME_NM]));
    } else {
        module::text(f, 0, b.y2, "- - -");
        module::text(f, b.data_x, b.y2, "- - - NM");
    }

    const double angle = course - f.heading;
    const module::ScopedState saved(f.g);
    turn(f, angle);
    course_dots(f);
    solid_course_pointer(f, f.green1);
    if ((f.in.whole(host::NAV1_FLAGS) & 0x80) == 0 && f.in[host::GPS_DRIVES_NAV] == 0) {
        const double to_from = f.in[host::NAV1_TO_FROM];
        if (to_from == 1) to_from_mark(f, 1);
        if (to_from == -1) to_from_mark(f, -1);
    }
    if (f.in[host::NAV1_SIGNAL] != 0) {
        const double gain = f.in.format == ROSE ? 0.44 : 0.49;
        deviation_bar(f, f.green1, px(f.in[host::NAV1_COURSE_DEVIATION] * gain * f.sx));
    }
}

void adf1(Frame& f) {
    adf_text(f, 0, "ADF1");
    const module::ScopedState saved(f.g);
    turn(f, adf_angle(f));
    line(f.g, f.cyan1, 0, -of_r(f, 0.85), 0, f.R);
    arrowhead(f, PATH_ADF1_HEAD, f.cyan1, 5);
}

void fms1(Frame& f) {
    const double angle = fms_pointer_angle(f, left_block(f, "DTK 000"));
    const module::ScopedState saved(f.g);
    turn(f, angle);
    course_dots(f);
    solid_course_pointer(f, f.magenta1);
    const double gain = f.in.format == ROSE ? 11 : 13;
    deviation_bar(f, f.magenta1, px(cross_track(f) * gain * f.sx));
}

// ---- second pointer ------------------------------------------------------------

void vor2(Frame& f) {
    const Block b = right_block(f, "000.0 NM");
    draw::SetTextColor(f.dc, TEXT_BEARING2);
    module::text(f, b.label_x, b.y1, "VOR 2");
    if (f.in[host::NAV2_SIGNAL] > 0) {
        module::text(f, b.label_x, b.y2, f.in.str(host::NAV2_IDENT));
        module::text(f, b.data_x, b.y1, module::format("BRG %03.0f", static_cast<double>(f.in.brg2)));
        module::text(f, b.data_x, b.y2, dme_text(f.in[host::NAV2_DME_NM]));
    } else {
        module::text(f, b.label_x, b.y2, "- - -");
        module::text(f, b.data_x, b.y1, "- - -");
        module::text(f, b.data_x, b.y2, "- - - NM");
    }
    const module::ScopedState saved(f.g);
    turn(f, f.in[host::NAV2_BEARING_DEG]);
    double_line(f, f.bearing2, -of_r(f, 0.85), f.R);
    arrowhead(f, PATH_BRG_HEAD, f.bearing2, 7);
}

void adf2(Frame& f) {
    adf_text(f, px(f.cx + 20 * f.sx), "ADF2");
    const module::ScopedState saved(f.g);
    turn(f, adf_angle(f));
    double_line(f, f.cyan1, -of_r(f, 0.85), f.R);
    arrowhead(f, PATH_ADF2_HEAD, f.cyan1, 5);
}

void fms2(Frame& f) {
    const double angle = fms_pointer_angle(f, right_block(f, "DTK 000"));
    const module::ScopedState saved(f.g);
    turn(f, angle);
    second_fms_dots(f);
    double_line(f, f.magenta1, -of_r(f, 0.85), -of_r(f, 0.3));
    arrowhead(f, PATH_FMS2_HEAD, f.magenta1, 7);
    double_line(f, f.magenta1, f.R, of_r(f, 0.3));
    const double xtk = cross_track(f);
    deviation_bar(f, f.magenta1, px((xtk * 11 + 2) * f.sx));
    deviation_bar(f, f.magenta1, px((xtk * 11 - 2) * f.sx));
}

using Pointer = void (*)(Frame&);

// One pointer's drawing for each source, in Source order; any other
// selection draws nothing.
void draw_selected(Frame& f, int32_t source, const Pointer (&by_source)[3]) {
    if (source >= SRC_VOR && source <= SRC_FMS) by_source[source](f);
}

}  // namespace

void draw_course_pointer(Frame& f) { draw_selected(f, f.in.course_source, {vor1, adf1, fms1}); }

void draw_second_pointer(Frame& f) { draw_selected(f, f.in.second_source, {vor2, adf2, fms2}); }

}  // namespace mfd
