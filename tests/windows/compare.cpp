// Compares what the Windows build drew (GDI+ and GDI under the platform)
// with what the Linux build drew (Cairo) for one render of one scenario:
//
//   windows_compare [--scale S] LINUX_DIR WINDOWS_DIR GAUGE[@X,Y,W,H]...
//
// For each gauge, the op lists must hold the same operations in the same
// order. Shapes agree exactly (colour, width, dash, points to the recorded
// thousandth) unless the canvas has text whose measured box differs, in
// which case a shape may sit within 2 pixels, being placed from that text.
// Text agrees in string, kind and colours, and its box within 2 pixels.
// The pictures, reduced to no anti-aliasing (each pixel off, or on in the
// channels near its brightest), may
// differ in under 1 % of their pixels, a pixel differing when its colour is
// not found within one pixel in the other picture. @X,Y,W,H limits the
// pictures to a gauge's display (design pixels, times the scale), leaving
// out the panel bitmaps around it, which the hosts scale each their own way. Prints one line per gauge; exit
// status 1 when any gauge fails.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kTextSlack = 2.0;   // pixels
constexpr double kExact = 0.0015;    // the recorder keeps three decimals
constexpr double kPixelLimit = 1.0;  // percent

double num(const json& o, const char* k) { return o.contains(k) && o[k].is_number() ? o[k].get<double>() : 0; }

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error(path + ": cannot read");
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// 8-bit RGB or RGBA, not interlaced: what both builds write.
Image read_png(const std::string& path) {
    const std::string bytes = slurp(path);
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 8 || bytes.compare(1, 3, "PNG") != 0) throw std::runtime_error(path + ": not a PNG");
    Image img;
    int channels = 0;
    std::string z;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t len = be32(d + at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + len > bytes.size()) break;
        const uint8_t* body = d + at + 8;
        if (type == "IHDR") {
            img.width = static_cast<int>(be32(body));
            img.height = static_cast<int>(be32(body + 4));
            if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[12] != 0)
                throw std::runtime_error(path + ": unsupported PNG form");
            channels = body[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            z.append(reinterpret_cast<const char*>(body), len);
        }
        at += 12 + len;
    }
    const size_t row = static_cast<size_t>(img.width) * channels;
    std::vector<uint8_t> raw((row + 1) * img.height);
    uLongf n = raw.size();
    if (!channels || uncompress(raw.data(), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()) != Z_OK ||
        n != raw.size())
        throw std::runtime_error(path + ": damaged PNG");
    std::vector<uint8_t> prev(row, 0), cur(row);
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* in = &raw[y * (row + 1)];
        for (size_t i = 0; i < row; ++i) {
            const int a = i >= size_t(channels) ? cur[i - channels] : 0, b = prev[i],
                      c = i >= size_t(channels) ? prev[i - channels] : 0;
            int v = in[1 + i];
            switch (in[0]) {
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: v += paeth(a, b, c); break;
                default: break;
            }
            cur[i] = static_cast<uint8_t>(v);
        }
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k) img.rgb[(size_t(y) * img.width + x) * 3 + k] = cur[x * channels + k];
        prev.swap(cur);
    }
    return img;
}

// Each pixel reduced to no anti-aliasing: off when dark, else on in the
// channels that hold at least half of its brightest one. A partly covered
// edge pixel keeps the hue of what covers it, so an anti-aliased stroke and
// an aliased one reduce to the same colour a pixel apart at most.
constexpr int kDark = 48;

std::vector<uint8_t> reduce(const Image& img) {
    std::vector<uint8_t> out(static_cast<size_t>(img.width) * img.height);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &img.rgb[i * 3];
        const int m = std::max({p[0], p[1], p[2]});
        if (m < kDark) continue;
        out[i] = static_cast<uint8_t>((p[0] * 2 >= m) | (p[1] * 2 >= m) << 1 | (p[2] * 2 >= m) << 2);
    }
    return out;
}

// Whether the reduced colour c occurs within one pixel of (x, y) in r.
bool near(const std::vector<uint8_t>& r, int w, int h, int x, int y, uint8_t c, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < w && v < h && r[size_t(v) * w + u] == c) return true;
        }
    return false;
}

struct Crop {
    int x = 0, y = 0, w = 0, h = 0;  // w 0: the whole picture
};

Image crop(const Image& img, const Crop& c) {
    if (c.w <= 0) return img;
    Image out;
    out.width = std::min(c.w, std::max(0, img.width - c.x));
    out.height = std::min(c.h, std::max(0, img.height - c.y));
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width * 3; ++x)
            out.rgb[(size_t(y) * out.width) * 3 + x] = img.rgb[(size_t(y + c.y) * img.width + c.x) * 3 + x];
    return out;
}

// Percentage of pixels whose reduced colour is not found nearby in the
// other picture: within one pixel, as two rasterisers may place an edge a
// pixel apart, and within the text's own slack inside text boxes (`text`,
// one flag a pixel), where glyphs sit as their measured boxes put them.
double pixels_differing(const Image& a, const Image& b, const std::vector<bool>& text) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 100.0;
    const std::vector<uint8_t> ra = reduce(a), rb = reduce(b);
    size_t differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = size_t(y) * a.width + x;
            const int reach = text[i] ? static_cast<int>(kTextSlack) : 1;
            if (ra[i] != rb[i] && (!near(rb, a.width, a.height, x, y, ra[i], reach) ||
                                   !near(ra, a.width, a.height, x, y, rb[i], reach)))
                ++differ;
        }
    return 100.0 * static_cast<double>(differ) / static_cast<double>(ra.size());
}

// Marks the text boxes of both builds' ops on a picture of w x h pixels.
// The canvases of a display stack from its top in chain order.
std::vector<bool> text_boxes(const json& lin, const json& win, int w, int h) {
    std::vector<bool> mask(size_t(w) * h, false);
    for (const json* side : {&lin, &win}) {
        int top = 0;
        for (const json& canvas : (*side)["canvases"]) {
            for (const json& op : canvas["ops"]) {
                if (op["op"] != "text") continue;
                const int x0 = int(std::floor(num(op, "x"))), y0 = top + int(std::floor(num(op, "y")));
                const int x1 = int(std::ceil(num(op, "x") + num(op, "w"))),
                          y1 = top + int(std::ceil(num(op, "y") + num(op, "h")));
                for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) mask[size_t(y) * w + x] = true;
            }
            top += canvas.value("height", 0);
        }
    }
    return mask;
}

struct Result {
    int ops = 0, texts = 0, shifted = 0;
    double text_delta = 0, shape_delta = 0;
    std::vector<std::string> faults;
};


// Largest coordinate difference between two point lists; infinity when the
// lists differ in length.
double points_delta(const json& a, const json& b) {
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return INFINITY;
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 2; ++k) d = std::fmax(d, std::fabs(a[i][k].get<double>() - b[i][k].get<double>()));
    return d;
}

double shape_delta(const json& a, const json& b) {
    if (a.contains("figures")) {
        if (!b.contains("figures") || a["figures"].size() != b["figures"].size()) return INFINITY;
        double d = 0;
        for (size_t i = 0; i < a["figures"].size(); ++i)
            d = std::fmax(d, points_delta(a["figures"][i]["p"], b["figures"][i]["p"]));
        return d;
    }
    return points_delta(a.value("p", json::array()), b.value("p", json::array()));
}

void compare_canvas(const json& lin, const json& win, const std::string& where, Result& r) {
    const json& a = lin["ops"];
    const json& b = win["ops"];
    if (a.size() != b.size()) {
        r.faults.push_back(where + ": " + std::to_string(a.size()) + " ops on Linux, " +
                           std::to_string(b.size()) + " on Windows");
        return;
    }
    // Whether any text box differs, so that shapes may follow it.
    bool text_moved = false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]["op"] == "text" && b[i]["op"] == "text")
            for (const char* k : {"x", "y", "w", "h"})
                if (std::fabs(num(a[i], k) - num(b[i], k)) > kExact) text_moved = true;
    for (size_t i = 0; i < a.size(); ++i) {
        const json &x = a[i], &y = b[i];
        const std::string at = where + " op " + std::to_string(i) + " (" + x["op"].get<std::string>() + ")";
        ++r.ops;
        if (x["op"] != y["op"] || x["color"] != y["color"]) {
            r.faults.push_back(at + ": " + x.dump() + " against " + y.dump());
            continue;
        }
        if (x["op"] == "text") {
            ++r.texts;
            if (x["text"] != y["text"] || x["kind"] != y["kind"] || x.value("bg", "") != y.value("bg", ""))
                r.faults.push_back(at + ": text " + x.dump() + " against " + y.dump());
            double d = 0;
            for (const char* k : {"x", "y", "w", "h"}) d = std::fmax(d, std::fabs(num(x, k) - num(y, k)));
            r.text_delta = std::fmax(r.text_delta, d);
            if (d > kTextSlack) r.faults.push_back(at + " \"" + x["text"].get<std::string>() + "\": box off by " + std::to_string(d));
            continue;
        }
        if (num(x, "width") != num(y, "width") || x.value("dash", 0) != y.value("dash", 0) ||
            num(x, "start") != num(y, "start") || num(x, "sweep") != num(y, "sweep")) {
            r.faults.push_back(at + ": pen or angles " + x.dump() + " against " + y.dump());
            continue;
        }
        const double d = shape_delta(x, y);
        if (d <= kExact) continue;
        ++r.shifted;
        r.shape_delta = std::fmax(r.shape_delta, d);
        if (!text_moved || d > kTextSlack)
            r.faults.push_back(at + ": points off by " + std::to_string(d));
    }
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--scale") {
        scale = std::atof(argv[2]);
        first = 3;
    }
    if (argc < first + 3 || !(scale > 0)) {
        std::fprintf(stderr, "usage: windows_compare [--scale S] LINUX_DIR WINDOWS_DIR GAUGE[@X,Y,W,H]...\n");
        return 2;
    }
    const std::string lin_dir = argv[first], win_dir = argv[first + 1];
    bool ok = true;
    for (int g = first + 2; g < argc; ++g) {
        std::string gauge = argv[g];
        Crop box;
        if (const size_t at = gauge.find('@'); at != std::string::npos) {
            double x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(gauge.c_str() + at + 1, "%lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4)
                box = {int(std::floor(x * scale)), int(std::floor(y * scale)), int(std::floor(w * scale)),
                       int(std::floor(h * scale))};
            gauge.resize(at);
        }
        Result r;
        double pixels = 100.0;
        try {
            const json lin = json::parse(slurp(lin_dir + "/" + gauge + ".ops.json"));
            const json win = json::parse(slurp(win_dir + "/" + gauge + ".ops.json"));
            const json &lc = lin["canvases"], &wc = win["canvases"];
            if (lc.size() != wc.size())
                r.faults.push_back("canvas count differs");
            for (size_t c = 0; c < lc.size() && c < wc.size(); ++c)
                compare_canvas(lc[c], wc[c], gauge + " canvas " + std::to_string(c), r);
            const Image lp = crop(read_png(lin_dir + "/" + gauge + ".png"), box);
            const Image wp = crop(read_png(win_dir + "/" + gauge + ".png"), box);
            pixels = pixels_differing(lp, wp, text_boxes(lin, win, lp.width, lp.height));
            if (!(pixels < kPixelLimit))
                r.faults.push_back(gauge + ": " + std::to_string(pixels) + " % of pixels differ");
        } catch (const std::exception& e) {
            r.faults.push_back(e.what());
        }
        std::printf("%-8s ops %4d text %3d  max text-box delta %.3f px  shapes moved %3d (max %.3f px)  pixels differing %.3f %%  %s\n",
                    gauge.c_str(), r.ops, r.texts, r.text_delta, r.shifted, r.shape_delta, pixels,
                    r.faults.empty() ? "ok" : "FAILED");
        for (size_t i = 0; i < r.faults.size() && i < 10; ++i) std::printf("    %s\n", r.faults[i].c_str());
        if (r.faults.size() > 10) std::printf("    ... %zu more\n", r.faults.size() - 10);
        ok = ok && r.faults.empty();
    }
    return ok ? 0 : 1;
}
