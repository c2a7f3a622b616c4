// The drawing library's raster savings (the coverage cache, direct text
// boxes, dropped clears) give every frame's pictures byte for byte as
// cairo draws them, and the cache lays what it keeps as cairo would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/draw.h"
#include <cmath>
#include "draw/raster.h"
#include "sim/host.h"
#include "sim/scenario.h"
#include "tests/scenarios.h"

namespace {

uint64_t mix(uint64_t h, const uint8_t* data, size_t bytes) {
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 31;
    }
    return h;
}

// Each frame's canvases and composed pictures, as one hash per frame. A
// canvas drawn into its picture lends its pixels under the layers above it
// while the picture is composed: on alternate frames the canvases are read
// before the pictures, so that one read in between, and one drawn on again
// without being read, are both covered. `placed` counts canvases drawing in
// their pictures.
uint64_t frame_hash(sim::Host& host, bool canvases_first, uint64_t& placed) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto canvases = [&] {
        for (const sim::Placement& p : host.placements())
            for (const auto& c : p.canvases) {
                if (!c || !c->data()) continue;
                for (int y = 0; y < c->height(); ++y)
                    h = mix(h, c->data() + static_cast<size_t>(y) * c->stride(), static_cast<size_t>(c->width()) * 4);
                placed += draw::canvas_in_place(*c) ? 1 : 0;
            }
    };
    if (canvases_first) canvases();
    for (size_t i = 0; i < host.placements().size(); ++i) {
        const std::vector<uint8_t>& pic = host.picture(static_cast<int>(i));
        h = mix(h, pic.data(), pic.size());
    }
    if (!canvases_first) canvases();
    return h;
}

// The scenario's steps, every frame on its own so that each is hashed.
std::vector<uint64_t> run_hashed(const sim::Scenario& scenario, double scale, uint64_t& placed) {
    sim::Scenario s = scenario;
    if (s.placements.empty()) s.placements = scenarios::panel_and_popups();
    sim::Host host;
    sim::start(host, s, scale);
    std::vector<uint64_t> out;
    for (const sim::Step& step : scenarios::steps_of(s)) {
        if (step.kind == sim::Step::Frames) {
            sim::Step one = step;
            one.frames = 1;
            for (int i = 0; i < step.frames; ++i) {
                sim::run_step(host, one, 1.0 / 18);
                out.push_back(frame_hash(host, out.size() % 2, placed));
            }
        } else {
            sim::run_step(host, step, 1.0 / 18);
            out.push_back(frame_hash(host, out.size() % 2, placed));
        }
    }
    return out;
}

struct Counters {
    uint64_t hits = 0, captures = 0, refused = 0, mismatches = 0, limited_clears = 0, placed = 0;
};
constexpr size_t kCounters = 6;

struct Job {
    const sim::Scenario* scenario;
    std::string name;
    double scale;
    draw::RasterOptions options;
    std::vector<uint64_t> hashes;  // empty when the run failed
    Counters counters;
};

void write_all(int fd, const std::vector<uint64_t>& v) {
    const char* p = reinterpret_cast<const char*>(v.data());
    size_t left = v.size() * sizeof(uint64_t);
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) _exit(1);
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::vector<uint64_t> read_all(int fd) {
    std::string buf;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) buf.append(chunk, static_cast<size_t>(n));
    std::vector<uint64_t> out(buf.size() / 8);
    std::memcpy(out.data(), buf.data(), out.size() * 8);
    return out;
}

// The module keeps its state for the process, so each run goes in a child
// of this process, where every run starts from the same state; a few at a
// time. The frame hashes come back through a pipe, the counters after them.
void run_in_children(std::vector<Job>& runs) {
    constexpr int kAtOnce = 4;
    std::vector<std::pair<pid_t, int>> live;  // child, pipe
    std::vector<size_t> which;
    auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        for (size_t i = 0; i < live.size(); ++i) {
            if (live[i].first != pid) continue;
            std::vector<uint64_t> out = read_all(live[i].second);
            close(live[i].second);
            Job& r = runs[which[i]];
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.size() >= kCounters) {
                const size_t n = out.size() - kCounters;
                r.counters = {out[n], out[n + 1], out[n + 2], out[n + 3], out[n + 4], out[n + 5]};
                out.resize(n);
                r.hashes = std::move(out);
            }
            live.erase(live.begin() + static_cast<ptrdiff_t>(i));
            which.erase(which.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        while (live.size() >= kAtOnce) reap();
        int fd[2];
        ASSERT_EQ(0, pipe(fd));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fd[0]);
            draw::reset_raster_cache();
            draw::set_raster_options(runs[k].options);
            uint64_t placed = 0;
            std::vector<uint64_t> out = run_hashed(*runs[k].scenario, runs[k].scale, placed);
            const draw::RasterStats st = draw::raster_stats();
            out.insert(out.end(), {st.hits, st.captures, st.refused, st.mismatches, st.limited_clears, placed});
            write_all(fd[1], out);
            _exit(0);
        }
        close(fd[1]);
        live.emplace_back(pid, fd[0]);
        which.push_back(k);
    }
    while (!live.empty()) reap();
}

// Every scenario at 1, 1.6 and 2 times design size (the served placements,
// pop-ups included), each frame hashed: with the savings off, on, and on
// with verification (of laid shapes and of limited clears).
TEST(Raster, EveryFrameIsTheSameWithTheSavingsOnAndOffAndTheCacheLaysShapesAsCairoDraws) {
    const auto all = scenarios::all_scenarios();
    std::vector<Job> runs;
    for (const auto& [name, s] : all)
        for (double scale : {1.0, 1.6, 2.0})
            for (draw::RasterOptions o : {draw::RasterOptions{false, false}, draw::RasterOptions{true, false},
                                          draw::RasterOptions{true, true}})
                runs.push_back({&s, name, scale, o, {}, {}});
    run_in_children(runs);
    Counters verified;
    for (size_t i = 0; i < runs.size(); i += 3) {
        const Job &off = runs[i], &on = runs[i + 1], &check = runs[i + 2];
        const std::string what = off.name + " at " + std::to_string(off.scale) + "x";
        ASSERT_FALSE(off.hashes.empty()) << what;
        ASSERT_EQ(off.hashes.size(), on.hashes.size()) << what;
        EXPECT_EQ(0u, off.counters.hits + off.counters.captures + off.counters.limited_clears + off.counters.placed)
            << what;
        EXPECT_GT(on.counters.hits, 0u) << what;
        EXPECT_GT(on.counters.limited_clears, 0u) << what;
        EXPECT_GT(on.counters.placed, 0u) << what;
        for (size_t f = 0; f < off.hashes.size(); ++f) EXPECT_EQ(off.hashes[f], on.hashes[f]) << what << ", frame " << f;
        EXPECT_EQ(off.hashes, check.hashes) << what;
        EXPECT_EQ(0u, check.counters.mismatches)
            << what << ": of " << check.counters.hits << " shapes laid and " << check.counters.limited_clears
            << " limited clears";
        verified.hits += check.counters.hits;
        verified.captures += check.counters.captures;
        verified.refused += check.counters.refused;
    }
    EXPECT_GT(verified.hits, 10000u);
    EXPECT_LT(verified.refused * 10, verified.captures) << "most captures must be usable";
}

// Shapes the scenarios never draw: random kinds, pens, sub-pixel places
// and colours, each drawn again at whole-pixel shifts over a changing
// background, so keyed-relative shapes meet other places, colours and
// pixels beneath. Every laid shape is checked against cairo's.
TEST(Raster, RandomShapesLaidAtShiftsAreCairosPixels) {
    const draw::RasterOptions was = draw::raster_options();
    draw::reset_raster_cache();
    draw::set_raster_options({true, true});
    draw::init_fonts();
    std::mt19937 rng(23);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto colour = [&] { return 0xFF000000u | (rng() & 0xFFFFFF); };
    draw::Canvas canvas(320, 240, false);
    const wchar_t* words[] = {L"ALT", L"250", L"N1 98.4", L"FL350"};
    for (int shape = 0; shape < 4000; ++shape) {
        const int kind = pick(9);
        const float x = static_cast<float>(uni(20, 200)), y = static_cast<float>(uni(20, 140));
        const float w = static_cast<float>(uni(1, 80)), h = static_cast<float>(uni(1, 60));
        const float pen = static_cast<float>(pick(3) == 0 ? uni(0.5, 4) : 1.0);
        const float angle = static_cast<float>(uni(0, 360)), sweep = static_cast<float>(uni(-360, 360));
        const std::vector<draw::PointF> pts = {{x, y}, {x + w, y + h * 0.3f}, {x + w * 0.4f, y + h}, {x - w * 0.2f, y + h * 0.6f}};
        const bool aa = pick(5) != 0;
        for (int again = 0; again < 3; ++again) {
            const float dx = static_cast<float>(pick(40)), dy = static_cast<float>(pick(40));
            draw::Graphics g(canvas.device());
            g.SetSmoothingMode(aa ? draw::SmoothingModeAntiAlias : draw::SmoothingModeNone);
            if (again == 0) {
                // Something beneath: a box of another colour.
                draw::SolidBrush under(colour());
                g.FillRectangle(under, static_cast<float>(uni(0, 280)), static_cast<float>(uni(0, 200)), 60, 50);
            }
            g.TranslateTransform(dx, dy);
            draw::Pen p(colour(), pen);
            draw::SolidBrush b(colour());
            draw::PointF moved[4];
            for (int i = 0; i < 4; ++i) moved[i] = pts[i];
            switch (kind) {
                case 0: g.DrawLine(p, x, y, x + w, y + h); break;
                case 1: g.DrawLines(p, moved, 2 + pick(3)); break;
                case 2: g.DrawPolygon(p, moved, 4); break;
                case 3: g.FillPolygon(b, moved, 3 + pick(2)); break;
                case 4: g.DrawEllipse(p, x, y, w, h); break;
                case 5: g.FillEllipse(b, x, y, w, h); break;
                case 6: g.DrawArc(p, x, y, w, h, angle, sweep); break;
                case 7: g.FillRectangle(b, x, y, w, h); break;
                case 8: {
                    draw::FontFamily family(L"Arial");
                    draw::Font font(family, static_cast<float>(uni(8, 24)), pick(2));
                    g.DrawString(words[pick(4)], -1, font, {static_cast<float>(std::floor(x)), y}, b);
                    const draw::HFONT f = draw::CreateFontA(12 + pick(10), pick(2) ? 0 : 6 + pick(4), 0, 0,
                                                            pick(2) ? 400 : 700, 0, 0, 0, 0, 0, 0, 0, 16, "Arial");
                    const draw::HFONT old = draw::SelectObject(canvas.device(), f);
                    draw::SetTextColor(canvas.device(), colour() & 0xFFFFFF);
                    draw::SetBkColor(canvas.device(), colour() & 0xFFFFFF);
                    draw::TextOutA(canvas.device(), static_cast<int>(x + dx), static_cast<int>(y + dy), "123.45", 6);
                    draw::SelectObject(canvas.device(), old);
                    draw::DeleteObject(f);
                    break;
                }
            }
        }
    }
    const draw::RasterStats st = draw::raster_stats();
    draw::set_raster_options(was);
    EXPECT_GT(st.hits, 2000u);
    EXPECT_EQ(0u, st.mismatches) << "of " << st.hits << " shapes laid";
}

}  // namespace

namespace {

// A clear in the colour of the last one paints only the tiles the drawing
// since may have touched. Random drawing of every kind between such clears
// (turned and scaled, thick and dashed pens with sharp corners, arcs of any
// sweep, turned and device-context text, shapes over the canvas edge), with
// verification: after each limited clear the whole canvas must be its
// colour, as cairo's full clear leaves it.
TEST(Raster, RandomDrawingIsAllRepaintedByTheNextClear) {
    const draw::RasterOptions was = draw::raster_options();
    draw::reset_raster_cache();
    draw::set_raster_options({true, true});
    draw::init_fonts();
    std::mt19937 rng(5);
    auto uni = [&](double a, double b) { return static_cast<float>(std::uniform_real_distribution<double>(a, b)(rng)); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto colour = [&] { return 0xFF000000u | (rng() & 0xFFFFFF); };
    draw::Canvas canvas(200, 150, false);
    const draw::ARGB background = 0xFF030303;
    const draw::FontFamily family(L"Arial");
    for (int round = 0; round < 600; ++round) {
        draw::Graphics g(canvas.device());
        g.Clear(background);
        for (int shape = 0; shape < 1 + pick(4); ++shape) {
            g.ResetTransform();
            g.SetSmoothingMode(pick(4) ? draw::SmoothingModeAntiAlias : draw::SmoothingModeNone);
            g.TranslateTransform(uni(-20, 220), uni(-20, 170));
            if (pick(2)) g.RotateTransform(uni(0, 360));
            const float x = uni(-40, 40), y = uni(-40, 40), w = uni(0.5, 90), h = uni(0.5, 70);
            draw::Pen p(colour(), pick(3) ? 1.0f : uni(0.3, 9));
            if (pick(4) == 0) p.SetDashStyle(draw::DashStyleDash);
            draw::SolidBrush b(colour());
            // Corners as sharp as a mitre reaches.
            const draw::PointF sharp[4] = {{x, y}, {x + w, y + uni(-1, 1)}, {x, y + uni(0.2, 3)}, {x + w * 0.5f, y + h}};
            switch (pick(10)) {
                case 0: g.DrawLine(p, x, y, x + w, y + h); break;
                case 1: g.DrawLines(p, sharp, 2 + pick(3)); break;
                case 2: g.DrawPolygon(p, sharp, 3 + pick(2)); break;
                case 3: g.DrawRectangle(p, x, y, w, h); break;
                case 4: g.DrawEllipse(p, x, y, w, h); break;
                case 5: g.DrawArc(p, x, y, w, h, uni(-720, 720), uni(-800, 800)); break;
                case 6: g.FillEllipse(b, x, y, w, h); break;
                case 7: {
                    draw::GraphicsPath path;
                    path.AddLine(x, y, x + w, y);
                    path.AddArc(x, y, w, h, uni(0, 360), uni(-360, 360));
                    if (pick(2)) path.CloseFigure();
                    pick(2) ? g.DrawPath(p, path) : g.FillPath(b, path);
                    break;
                }
                case 8: {
                    const draw::Font font(family, uni(6, 40), pick(2));
                    g.DrawString(pick(2) ? L"W@\u00c5g|" : L"250", -1, font, {x, y}, b);
                    break;
                }
                case 9: {
                    const draw::HFONT f = draw::CreateFontA(6 + pick(40), pick(2) ? 0 : 4 + pick(12), 0, 0,
                                                            pick(2) ? 400 : 700, 0, 0, 0, 0, 0, 0, 0, 16, "Arial");
                    const draw::HFONT old = draw::SelectObject(canvas.device(), f);
                    draw::SetTextColor(canvas.device(), colour() & 0xFFFFFF);
                    draw::SetBkColor(canvas.device(), colour() & 0xFFFFFF);
                    draw::TextOutA(canvas.device(), pick(220) - 20, pick(170) - 20, "\xc5Wjg@", 5);
                    draw::SelectObject(canvas.device(), old);
                    draw::DeleteObject(f);
                    break;
                }
            }
        }
    }
    canvas.data();  // the last drawing settled
    const draw::RasterStats st = draw::raster_stats();
    draw::set_raster_options(was);
    EXPECT_GT(st.limited_clears, 500u);
    EXPECT_EQ(0u, st.mismatches) << "of " << st.limited_clears << " limited clears";
}

}  // namespace

namespace {

uint32_t pixel_at(const uint8_t* data, int stride, int x, int y) {
    uint32_t v;
    std::memcpy(&v, data + static_cast<size_t>(y) * stride + x * 4, 4);
    return v;
}

// A canvas drawing into memory of the host's: it takes its pixels in and
// out, settles a clear left pending when the host takes it up, and puts
// back what it lent the host before it is drawn on or read.
TEST(Raster, ACanvasDrawnInPlaceKeepsItsPixelsWhereverItDraws) {
    const draw::RasterOptions was = draw::raster_options();
    draw::set_raster_options({true, false});
    constexpr int W = 40, H = 30, kStride = 64 * 4;  // a wider picture's rows
    std::vector<uint8_t> picture(static_cast<size_t>(kStride) * 50, 0);
    uint8_t* at = picture.data() + 10 * kStride + 12 * 4;
    draw::Canvas canvas(W, H, false);
    {
        draw::Graphics g(canvas.device());
        g.Clear(0xFF112233);
        draw::SolidBrush b(0xFF445566);
        g.FillRectangle(b, 5, 5, 10, 10);
    }
    ASSERT_TRUE(draw::draw_canvas_in(canvas, at, kStride));
    EXPECT_TRUE(draw::canvas_in_place(canvas));
    EXPECT_EQ(canvas.data(), at);
    EXPECT_EQ(0xFF445566u, pixel_at(at, kStride, 6, 6));
    EXPECT_EQ(0xFF112233u, pixel_at(at, kStride, 20, 20));
    EXPECT_EQ(0u, pixel_at(picture.data(), kStride, 11, 10));  // nothing outside its box

    // A clear left pending is painted when the host takes the canvas up.
    draw::Graphics(canvas.device()).Clear(0xFF778899);
    ASSERT_TRUE(draw::draw_canvas_in(canvas, at, kStride));
    EXPECT_EQ(0xFF778899u, pixel_at(at, kStride, 6, 6));

    // The host paints over two lent boxes; a read puts the canvas's pixels back.
    draw::lend_canvas_pixels(canvas, 0, 0, 4, 4);
    draw::lend_canvas_pixels(canvas, 2, 2, 8, 6);
    EXPECT_TRUE(draw::canvas_pixels_lent(canvas));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) std::memset(at + static_cast<size_t>(y) * kStride + x * 4, 0xEE, 4);
    const uint8_t* read = canvas.data();
    EXPECT_FALSE(draw::canvas_pixels_lent(canvas));
    for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {7, 5}}) EXPECT_EQ(0xFF778899u, pixel_at(read, kStride, x, y));

    // Lent again and painted over, then drawn on: the drawing meets its own pixels.
    draw::lend_canvas_pixels(canvas, 0, 0, W, 2);
    std::memset(at, 0xEE, 4);
    {
        draw::Graphics g(canvas.device());
        draw::SolidBrush b(0xFF010203);
        g.FillRectangle(b, 30, 20, 4, 4);
    }
    EXPECT_EQ(0xFF778899u, pixel_at(at, kStride, 0, 0));

    // Back in its own raster, the same pixels.
    ASSERT_TRUE(draw::draw_canvas_in(canvas, nullptr, 0));
    EXPECT_FALSE(draw::canvas_in_place(canvas));
    EXPECT_EQ(0xFF010203u, pixel_at(canvas.data(), canvas.stride(), 31, 21));
    EXPECT_EQ(0xFF778899u, pixel_at(canvas.data(), canvas.stride(), 0, 0));

    // With the savings off a canvas keeps to its own raster.
    draw::set_raster_options({false, false});
    EXPECT_FALSE(draw::draw_canvas_in(canvas, at, kStride));
    draw::set_raster_options(was);
}

}  // namespace
