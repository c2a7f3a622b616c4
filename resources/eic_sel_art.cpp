// Art of the EICAS control panel: three rows of page buttons and the SEL knob.
#include "resources/art.h"

namespace resources::art {

namespace {

enum class Shape { Button, Knob };

struct Control {
    Box box;  // the mouse area, or for controls without one the place in its row
    Shape shape;
    const char* label;
};

// The page buttons in the order of the panel's mouse areas, then the controls
// that have no area: CAS, the unlabelled button, MENU, STEP and the SEL knob.
const Control kControls[] = {
    {{30, 14, 25, 18}, Shape::Button, "PRI"},
    {{71, 14, 25, 18}, Shape::Button, "STAT"},
    {{112, 14, 25, 18}, Shape::Button, "ECS"},
    {{153, 14, 25, 18}, Shape::Button, "HYD"},
    {{193, 14, 25, 18}, Shape::Button, "ELEC"},
    {{233, 14, 25, 18}, Shape::Button, "FUEL"},
    {{30, 53, 25, 18}, Shape::Button, "F/CTL"},
    {{71, 53, 25, 18}, Shape::Button, "A/ICE"},
    {{112, 53, 25, 18}, Shape::Button, "DOORS"},
    {{152, 96, 25, 18}, Shape::Button, "UP"},
    {{193, 96, 25, 18}, Shape::Button, "DN"},
    {{30, 96, 25, 18}, Shape::Button, "CAS"},
    {{71, 96, 25, 18}, Shape::Button, nullptr},
    {{112, 96, 25, 18}, Shape::Button, "MENU"},
    {{233, 96, 25, 18}, Shape::Button, "STEP"},
    {{196, 50, 24, 24}, Shape::Knob, "SEL"},
};

constexpr double kLabelSize = 8;

}  // namespace

void paint_eic_sel_face(cairo_t* cr, int w, int h, int look) {
    const bool lit = look == static_cast<int>(Look::Lit);
    const Palette& p = face_base(cr, w, h, lit);
    engrave(cr, 8, 42, w - 9, 42, p);
    engrave(cr, 8, 82, w - 9, 82, p);

    for (const Control& c : kControls) {
        if (c.shape == Shape::Knob) {
            knob(cr, c.box.cx(), c.box.cy(), c.box.w / 2.0, 0, lit);
            place_label(cr, c.label, c.box, Place::Left, kLabelSize, p, 5);
            continue;
        }
        push_button(cr, c.box, p, false, lit);
        if (c.label) place_label(cr, c.label, c.box, Place::Above, kLabelSize, p, 3);
    }
}

}  // namespace resources::art
