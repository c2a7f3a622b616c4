/*
 * Finds the regular and bold faces of one font family through fontconfig, loads them with FreeType
 * and wraps them as cairo font faces for the rest of the process. The first call to face() or
 * options() runs init_fonts() if nobody has yet; it locates both files, loads both, and only then
 * publishes the finished set through an atomic pointer. Later calls read that pointer without
 * taking the lock. A failure at any step throws and publishes nothing, so the next call starts
 * again.
 */
#include "draw/cairo/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "draw/canvas.h"

namespace draw {
namespace fonts {
namespace {

struct FontSet {
    Face regular, bold;
    cairo_font_options_t* options = nullptr;
};

// Set once, never freed: cairo's caches and other threads may hold the faces
// until the process ends.
std::atomic<const FontSet*> g_fonts{nullptr};
// Held only while the set is built, so two threads arriving first do not both load the fonts.
std::mutex g_init_mutex;

constexpr const char* kFamily = "Liberation Sans";
constexpr const char* kInstallHint = "install fonts-liberation2";

struct Located {
    std::string path;
    int index = 0;
};

// A pattern can carry several family names, so each index is tried until fontconfig reports no
// more; case is ignored.
bool has_family(FcPattern* pattern, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

// Fontconfig always answers with its best substitute, so the match is
// checked for the family, weight and slant actually asked for.
Located locate(FcConfig* config, bool bold) {
    const std::string what = bold ? std::string(kFamily) + " Bold" : std::string(kFamily);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);

    Located found;
    bool ok = false;
    if (match) {
        int weight = 0, slant = 0;
        FcChar8* file = nullptr;
        // A match without a readable weight is refused, whereas one without a slant passes as
        // upright. The dividing line is demibold (180): a bold face at 200 serves only the bold
        // request, a regular one at 80 only the other.
        bool weight_ok = FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                         (bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD);
        bool slant_ok = FcPatternGetInteger(match, FC_SLANT, 0, &slant) != FcResultMatch ||
                        slant == FC_SLANT_ROMAN;
        if (has_family(match, kFamily) && weight_ok && slant_ok &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match, so it is copied before the match is destroyed.
            found.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch)
                found.index = 0;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    if (!ok) throw std::runtime_error(what + " not found: " + kInstallHint);
    return found;
}

void load(FT_Library library, const Located& where, Face& out) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, where.path.c_str(), where.index, &face) != 0)
        throw std::runtime_error("cannot load font file " + where.path + ": " + kInstallHint);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        throw std::runtime_error("font file " + where.path + " has no Unicode character map");
    }

    // Indexed directly by code point up to U+FFFF; 0, FreeType's missing glyph, stays wherever the
    // font has no character. A code point such as U+1F600 falls outside the table and is skipped.
    out.cmap.assign(0x10000, 0);
    FT_UInt gindex = 0;
    for (FT_ULong cp = FT_Get_First_Char(face, &gindex); gindex != 0;
         cp = FT_Get_Next_Char(face, cp, &gindex)) {
        if (cp < out.cmap.size() && gindex <= 0xFFFF) out.cmap[cp] = static_cast<uint16_t>(gindex);
    }

    // The bounding box is kept as fractions of the em: 512 units in a face of 2048 per em become
    // 0.25.
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : kUnitsPerEm;
    out.x_min = static_cast<double>(face->bbox.xMin) / upem;
    out.y_min = static_cast<double>(face->bbox.yMin) / upem;
    out.x_max = static_cast<double>(face->bbox.xMax) / upem;
    out.y_max = static_cast<double>(face->bbox.yMax) / upem;

    const FT_Long glyphs = face->num_glyphs > 0 ? face->num_glyphs : 0;
    std::vector<FT_Fixed> advances(static_cast<size_t>(glyphs));
    out.advance.assign(static_cast<size_t>(glyphs), 0);
    // FT_LOAD_NO_SCALE gives advances in font units, independent of size. Should the call fail,
    // the advances all remain 0.
    if (glyphs > 0 && FT_Get_Advances(face, 0, static_cast<FT_UInt>(glyphs), FT_LOAD_NO_SCALE,
                                      advances.data()) == 0) {
        for (size_t i = 0; i < advances.size(); ++i) {
            FT_Fixed a = advances[i];
            // Clamped to what 16 bits hold, so a negative advance becomes 0 rather than wrapping
            // to a large one.
            out.advance[i] = static_cast<uint16_t>(a < 0 ? 0 : (a > 0xFFFF ? 0xFFFF : a));
        }
    }

    // cairo takes over the FT_Face and frees it with the font face; nothing
    // here touches it again, so there is no use outside cairo's own locking.
    static const cairo_user_data_key_t key{};
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &key, face, [](void* f) {
            FT_Done_Face(static_cast<FT_Face>(f));
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cf);
        FT_Done_Face(face);
        throw std::runtime_error("cairo cannot use font file " + where.path);
    }
    out.cairo = cf;
    out.file = where.path;
    out.index = where.index;
}

const FontSet& fonts() {
    const FontSet* set = g_fonts.load(std::memory_order_acquire);
    if (!set) {
        // Either publishes a set or throws, so the second load cannot yield null.
        init_fonts();
        set = g_fonts.load(std::memory_order_acquire);
    }
    return *set;
}

}  // namespace

const Face& face(bool bold) {
    const FontSet& set = fonts();
    return bold ? set.bold : set.regular;
}

const cairo_font_options_t* options() {
    return fonts().options;
}

}  // namespace fonts

void init_fonts() {
    using namespace fonts;
    std::lock_guard<std::mutex> lock(g_init_mutex);
    // Another thread may have finished the set while this one waited for the lock.
    if (g_fonts.load(std::memory_order_acquire)) return;

    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw std::runtime_error("fontconfig has no configuration: cannot look up fonts");
    Located regular, bold;
    try {
        regular = locate(config, false);
        bold = locate(config, true);
    } catch (...) {
        FcConfigDestroy(config);
        throw;
    }
    FcConfigDestroy(config);

    static FT_Library library = nullptr;  // kept with the faces for the process
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        throw std::runtime_error("FreeType failed to initialise");
    }

    auto* set = new FontSet;
    try {
        load(library, regular, set->regular);
        load(library, bold, set->bold);
    } catch (...) {
        if (set->regular.cairo) cairo_font_face_destroy(set->regular.cairo);
        delete set;
        throw;
    }
    // The options are completed before the release store below, which makes the whole set visible
    // to readers that load the pointer with acquire.
    set->options = cairo_font_options_create();
    cairo_font_options_set_antialias(set->options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(set->options, CAIRO_HINT_STYLE_SLIGHT);
    // Metrics stay unhinted, so cairo does not round advances to whole pixels.
    cairo_font_options_set_hint_metrics(set->options, CAIRO_HINT_METRICS_OFF);
    g_fonts.store(set, std::memory_order_release);
}

}  // namespace draw
