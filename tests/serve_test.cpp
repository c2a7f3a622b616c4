// The live cockpit server: request parsing and its limits, the WebSocket
// handshake and frames, page messages checked against the placements, the
// picture and sound encoders, and the running server seen from a small
// client of our own: only its own paths, bad input answered with 4xx and
// changing nothing, clicks, holds and pop-ups, and a page that stops reading.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <set>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/serve.h"
#include "app/web_conn.h"
#include "app/web_assets.h"
#include "app/web_http.h"
#include "app/web_layout.h"
#include "app/web_png.h"
#include "app/web_png_worker.h"
#include "draw/canvas.h"
#include "module/gauges.h"
#include "sim/host.h"
#include "sim/limits.h"
#include "sim/scenario.h"
#include "tests/serve_process.h"
#include "tests/socket_io.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// --- requests

TEST(Http, ParsesRequestsAndPipelines) {
    // Two requests sit back to back in one buffer, the way a pipelining client sends them. The
    // parser reports through consumed where the first one ends, and the second parse starts there.
    // The later sum check proves that neither parse leaves a byte behind or takes one of its
    // neighbour's.
    const std::string two =
        "GET /state?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8018\r\nAccept:  */*  \r\n\r\n"
        "HEAD / HTTP/1.0\r\n\r\n";
    const web::ParseResult a = web::parse_request(two);
    ASSERT_EQ(a.status, web::ParseResult::Done) << a.reason;
    EXPECT_EQ(a.request.method, "GET");
    EXPECT_EQ(a.request.target, "/state?x=1");
    EXPECT_EQ(a.request.path, "/state");
    // The lookup uses a lower-case name although the request wrote Accept, and the value comes
    // back without the blanks that stood on both sides of it. The null check is an ASSERT because
    // the next line dereferences the pointer.
    ASSERT_NE(a.request.header("accept"), nullptr);
    EXPECT_EQ(*a.request.header("accept"), "*/*");
    EXPECT_TRUE(a.request.keep_alive);
    const web::ParseResult b = web::parse_request(std::string_view(two).substr(a.consumed));
    ASSERT_EQ(b.status, web::ParseResult::Done) << b.reason;
    EXPECT_EQ(b.request.method, "HEAD");
    EXPECT_FALSE(b.request.keep_alive);  // HTTP/1.0 closes unless asked
    EXPECT_EQ(a.consumed + b.consumed, two.size());

    // Connection holds a comma-separated list, so close has to be found behind Upgrade, and it
    // overrides the HTTP/1.1 default of staying open. The token lookup ignores case: upgrade
    // matches the Upgrade that was sent.
    const web::ParseResult c =
        web::parse_request("GET / HTTP/1.1\r\nHost: x\r\nConnection: Upgrade, close\r\n\r\n");
    ASSERT_EQ(c.status, web::ParseResult::Done);
    EXPECT_FALSE(c.request.keep_alive);
    EXPECT_TRUE(c.request.has_token("connection", "upgrade"));

    // Every prefix of a valid request is only incomplete.
    const std::string one = "GET /app.js HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // The loop starts at the empty string and stops one byte short of the whole request. A
    // connection can be parsed after any read, so a cut inside the method, between CR and LF or
    // before the last LF must mean waiting for more and not an error.
    for (size_t n = 0; n < one.size(); ++n)
        EXPECT_EQ(web::parse_request(one.substr(0, n)).status, web::ParseResult::Incomplete) << n;
}

// Apart from the first line, which lacks its version, each case is a valid request with a single
// thing wrong. That is why the shared Host line is added nearly everywhere: without it the missing
// Host alone would give 400 and hide what the case is about.
TEST(Http, BadRequestsGetTheirStatus) {
    const std::string host = "Host: a\r\n";
    struct Case {
        std::string text;
        int status;
    };
    const Case cases[] = {
        {"GET /\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n" + host + "\r\n", 400},
        {"get / HTTP/1.1\r\n" + host + "\r\n", 400},
        {"GET http://evil/ HTTP/1.1\r\n" + host + "\r\n", 400},
        {"GET * HTTP/1.1\r\n" + host + "\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\n" + host + "\r\n", 400},
        {"GET / HTTP/2.0\r\n" + host + "\r\n", 400},
        {"GET / HTTP/1.1\r\n\r\n", 400},                                  // no Host
        {"GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},               // two
        {"GET / HTTP/1.1\r\n" + host + "NoColon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + " folded: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "Bad Name: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "X: a\x7f\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 413},
        {"GET / HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 400},
        {"GET /" + std::string(2000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"GET /" + std::string(2000, 'a'), 414},                           // before the line ends
        {"GET / HTTP/1.1\r\n" + host + "X: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\n" + host + "X: " + std::string(9000, 'a'), 431},  // before the head ends
    };
    // The status and the error number are checked separately, since an unfinished parse would
    // carry no meaningful number. Failure messages show the first 60 characters only, because some
    // cases are thousands of bytes long.
    for (const Case& c : cases) {
        const web::ParseResult r = web::parse_request(c.text);
        EXPECT_EQ(r.status, web::ParseResult::Error) << c.text.substr(0, 60);
        EXPECT_EQ(r.error, c.status) << c.text.substr(0, 60) << ": " << r.reason;
    }
    // Seventy tiny fields make a head of only 577 bytes, far less than the 9000-byte value above.
    // What is tested here is the limit on the number of fields, which answers with the same 431 as
    // the limit on size.
    std::string many = "GET / HTTP/1.1\r\n" + host;
    for (int i = 0; i < 70; ++i) many += "X" + std::to_string(i) + ": y\r\n";
    EXPECT_EQ(web::parse_request(many + "\r\n").error, 431);
    // A zero length is no body.
    EXPECT_EQ(web::parse_request("GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n").status,
              web::ParseResult::Done);
}

// --- WebSocket

std::string masked(uint8_t first, const std::string& payload, bool mask = true) {
    // Builds a frame as a client sends it: first byte, length, four key bytes, then the payload
    // XORed with the key. For example first = 0x81 (final frame, text) with payload "hi" gives 81
    // 82 12 34 56 78 7A 5D. Passing mask = false leaves out both the mask bit and the key, which
    // makes a frame the server has to refuse.
    std::string f(1, static_cast<char>(first));
    const size_t n = payload.size();
    // The mask flag is the top bit of the length byte, so it is ORed into whichever of the three
    // length forms is written below.
    const char m = mask ? '\x80' : 0;
    // Lengths up to 125 fit into the seven bits themselves. The values 126 and 127 announce a
    // 16-bit or a 64-bit length that follows, high byte first: a payload of 300 is written as 126,
    // then 01 2C.
    if (n < 126) {
        f += static_cast<char>(m | n);
    } else if (n <= 0xFFFF) {
        f += static_cast<char>(m | 126);
        f += static_cast<char>(n >> 8);
        f += static_cast<char>(n);
    } else {
        f += static_cast<char>(m | 127);
        // Eight bytes from the highest to the lowest: 70000 becomes 00 00 00 00 00 01 11 70. The
        // cast to 64 bits comes before the shift, which goes up to 56 and would be undefined on a
        // narrower size_t.
        for (int i = 7; i >= 0; --i) f += static_cast<char>(static_cast<uint64_t>(n) >> (8 * i));
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (mask) f.append(key, 4);
    // The key repeats every four payload bytes, counted from the start of the payload and not of
    // the frame. XOR with 0 leaves the bytes of an unmasked frame as they are.
    for (size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ (mask ? key[i & 3] : 0));
    return f;
}

TEST(WebSocket, HandshakeKeyAndAccept) {
    // The worked example of the protocol's definition.
    EXPECT_EQ(web::ws_accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_TRUE(web::ws_key_valid("dGhlIHNhbXBsZSBub25jZQ=="));
    // A key must be the base64 text of 16 bytes, which is 24 characters ending in two equals
    // signs. The refused ones are empty, short of two or one padding characters, or too long, or
    // hold a character outside the alphabet. The one ending in R has the right length, but the
    // last letter before the padding carries four unused bits that must be zero: Q is 010000 while
    // R is 010001.
    for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ", "dGhlIHNhbXBsZSBub25jZQ=", "dGhlIHNhbXBsZSBub25jZR==",
                            "dGhlIHNhbXBsZSBub25jZ!==", "dGhlIHNhbXBsZSBub25jZQ==="})
        EXPECT_FALSE(web::ws_key_valid(bad)) << bad;

    EXPECT_EQ(web::base64(""), "");
    // One, two and three input bytes cover the three padding forms: two equals signs, one, and
    // none.
    EXPECT_EQ(web::base64("f"), "Zg==");
    EXPECT_EQ(web::base64("fo"), "Zm8=");
    EXPECT_EQ(web::base64("foo"), "Zm9v");
    EXPECT_EQ(web::base64(web::sha1("abc")), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    // A thousand bytes span many of the hash's 64-byte blocks, while "abc" fits into a single one,
    // so both the block loop and the final padding are exercised.
    EXPECT_EQ(web::base64(web::sha1(std::string(1000, 'a'))), "KR6abGaZSUm1e6XmUDYemPw2sbo=");
}

TEST(WebSocket, ClientFramesMustBeMaskedWholeAndSmall) {
    // The second argument, 512, is the largest payload the parser may accept. The opcode is
    // returned without the final-frame bit: 0x81 comes back as the text opcode.
    const web::WsParse ok = web::parse_ws_frame(masked(0x81, "{\"type\":\"up\"}"), 512);
    ASSERT_EQ(ok.status, web::WsParse::Frame);
    EXPECT_EQ(ok.opcode, web::WS_TEXT);
    EXPECT_EQ(ok.payload, "{\"type\":\"up\"}");
    // A payload of 300 forces the 16-bit length form, so the prefix loop below also cuts inside
    // the extended length and inside the key. With "tail" appended, consumed must still stop at
    // the frame's own end, as the next frame would start there.
    const std::string mid = masked(0x81, std::string(300, 'x'));
    const web::WsParse m = web::parse_ws_frame(mid + "tail", 512);
    ASSERT_EQ(m.status, web::WsParse::Frame);
    EXPECT_EQ(m.consumed, mid.size());
    EXPECT_EQ(m.payload, std::string(300, 'x'));
    for (size_t n = 0; n < mid.size(); ++n)
        EXPECT_EQ(web::parse_ws_frame(mid.substr(0, n), 512).status, web::WsParse::Incomplete) << n;

    struct Case {
        std::string frame;
        uint16_t code;
    };
    // The first byte decides most cases. 0xC1 is a final text frame with a reserved bit set, 0x01
    // lacks the final bit, 0x80 continues a message that was never begun, 0x83 has an unassigned
    // opcode, and 0x89 is a ping. The 70000-byte frame is cut to its 14 header bytes (2 + 8 + 4),
    // so the refusal cannot depend on the payload having arrived.
    const Case cases[] = {
        {masked(0x81, "hi", false), 1002},            // unmasked
        {masked(0xC1, "hi"), 1002},                   // reserved bit
        {masked(0x01, "hi"), 1003},                   // first of several fragments
        {masked(0x80, "hi"), 1003},                   // continuation
        {masked(0x83, "hi"), 1002},                   // unknown opcode
        {masked(0x89, std::string(126, 'p')), 1002},  // control frame over 125
        {masked(0x81, std::string(513, 'x')), 1009},
        {masked(0x81, std::string(70000, 'x')).substr(0, 14), 1009},  // refused from its length alone
    };
    for (const Case& c : cases) {
        const web::WsParse r = web::parse_ws_frame(c.frame, 512);
        EXPECT_EQ(r.status, web::WsParse::Error) << c.code;
        EXPECT_EQ(r.close_code, c.code) << r.reason;
    }

    // Server frames: the length takes 7, 16 or 64 bits.
    for (size_t n : {size_t(0), size_t(125), size_t(126), size_t(65535), size_t(65536)}) {
        const std::string f = web::ws_frame(web::WS_BINARY, std::string(n, 'z'));
        // Server frames carry no key, so the header is 2, 4 or 10 bytes and the payload follows
        // directly. The sizes tried lie on both sides of each switch: 125 and 126, 65535 and
        // 65536. The second byte is compared whole, which also proves that the mask bit is clear.
        const size_t head = n < 126 ? 2 : n <= 65535 ? 4 : 10;
        ASSERT_EQ(f.size(), head + n) << n;
        EXPECT_EQ(static_cast<uint8_t>(f[0]), 0x82);
        EXPECT_EQ(static_cast<uint8_t>(f[1]), n < 126 ? n : n <= 65535 ? 126 : 127);
    }
}

// --- pictures and sounds

// Decodes one of our PNGs (8-bit RGB or RGBA, one IDAT, no or Up filter) to
// 0xAARRGGBB per pixel; checks the chunks on the way. Empty on any fault.
struct Decoded {
    // Both stay 0 until the last row has been decoded, so a caller can tell a failed decode from a
    // picture by its size.
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};
// Works from fixed offsets instead of walking the chunks: 8 bytes of signature, then the 25-byte
// IHDR chunk (length, type, 13 bytes of data, checksum), so IDAT starts at 33. A PNG with another
// chunk in between would fail here even if it were valid.
Decoded decode_png(const std::string& png) {
    auto be32 = [&](size_t at) {
        // Each byte is made unsigned before it is widened. A plain char may be signed, and a byte
        // such as 0x89 would then spread ones over the higher bits.
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
    };
    Decoded d;
    // The size is tested twice because EXPECT only records the failure and goes on. ASSERT is not
    // possible here, as it returns without a value and this function returns a picture. Without
    // the second test the fixed offsets below could read past the end of a short string.
    EXPECT_GT(png.size(), 8u + 25 + 12 + 12);
    if (png.size() <= 8u + 25 + 12 + 12) return d;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    const int w = static_cast<int>(be32(16)), h = static_cast<int>(be32(20));
    EXPECT_EQ(png[24], 8);
    const int bpp = png[25] == 6 ? 4 : 3;
    EXPECT_TRUE(png[25] == 2 || png[25] == 6);  // RGB or RGBA
    // A chunk's checksum covers its type and its data but not its length: 4 + 13 = 17 bytes
    // starting at offset 12.
    EXPECT_EQ(be32(29), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    const size_t idat = 33;
    EXPECT_EQ(png.substr(idat + 4, 4), "IDAT");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    const uint32_t zlen = be32(idat);
    // Every row is preceded by one byte naming its filter. An RGB picture of 37 x 5 therefore
    // unpacks to (37 * 3 + 1) * 5 = 560 bytes, and any other amount is treated as a fault below.
    std::vector<uint8_t> raw(static_cast<size_t>(w * bpp + 1) * h);
    uLongf rawlen = raw.size();
    if (uncompress(raw.data(), &rawlen, reinterpret_cast<const Bytef*>(png.data() + idat + 8), zlen) != Z_OK ||
        rawlen != raw.size())
        return d;
    // Holds the row above while the next one is decoded. The Up filter treats the row above the
    // first as zeros, so the buffer has to start out zeroed.
    std::vector<uint8_t> prev(static_cast<size_t>(w) * bpp, 0);
    d.rgb.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &raw[static_cast<size_t>(y) * (w * bpp + 1)];
        if (row[0] != 0 && row[0] != 2) return {};
        // Decodes in place: prev still holds the row above when it is read and the current row
        // afterwards. With filter 2 the sum wraps at 256, so 250 above and 10 stored give 4. With
        // filter 0 nothing is added and the stored byte simply replaces the old one.
        for (int x = 0; x < w * bpp; ++x) prev[x] = static_cast<uint8_t>((row[0] == 2 ? prev[x] : 0) + row[1 + x]);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &prev[static_cast<size_t>(bpp) * x];
            d.rgb[static_cast<size_t>(y) * w + x] = (uint32_t(bpp == 4 ? p[3] : 0xFF) << 24) | (uint32_t(p[0]) << 16) |
                                                   (uint32_t(p[1]) << 8) | p[2];
        }
    }
    d.width = w;
    d.height = h;
    return d;
}

// Gives neighbouring pixels different values so that a shifted row or column shows up. In larger
// pictures the products outgrow their byte: x = 40 gives 280, whose upper bit lands in the alpha
// byte, which is already all ones. That does no harm, because expected values are read back from
// the same buffer. The seed alters the low bits only, for a second picture that differs from the
// first.
std::vector<uint8_t> test_picture(int w, int h, uint32_t seed = 0) {
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t px = 0xFF000000u | (uint32_t(x * 7) << 16) | (uint32_t(y * 50) << 8) | uint32_t(x ^ y ^ seed);
            std::memcpy(&argb[(static_cast<size_t>(y) * w + x) * 4], &px, 4);
        }
    return argb;
}

uint32_t pixel(const std::vector<uint8_t>& argb, int w, int x, int y) {
    uint32_t px;
    // Copies the four bytes instead of casting the pointer, since a byte buffer need not be
    // aligned for a 32-bit read. test_picture writes its pixels the same way, so the byte order
    // agrees on any machine.
    std::memcpy(&px, &argb[(static_cast<size_t>(y) * w + x) * 4], 4);
    return px | 0xFF000000;  // the pictures are opaque
}

TEST(Encoders, PngHoldsThePicturesPixels) {
    const int w = 37, h = 5;
    const std::vector<uint8_t> argb = test_picture(w, h);
    const Decoded d = decode_png(web::encode_png_rgb(argb.data(), w, h, w * 4));
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(d.rgb[y * w + x], pixel(argb, w, x, y)) << x << "," << y;
    // A part of a larger picture: the stride steps over the rest of each row.
    const Decoded part = decode_png(web::encode_png_rgb(argb.data() + (1 * w + 3) * 4, 5, 2, w * 4));
    // The part starts at column 3 of row 1 and is 5 x 2 with the full picture's stride. Its first
    // pixel is thus (3, 1), and its last, index 9, is column 4 of row 1 within the part, which is
    // (7, 2) in the picture.
    ASSERT_EQ(part.width, 5);
    ASSERT_EQ(part.height, 2);
    EXPECT_EQ(part.rgb[0], pixel(argb, w, 3, 1));
    EXPECT_EQ(part.rgb[9], pixel(argb, w, 7, 2));
    // A stride shorter than a row of pixels, or a width of zero, yields an empty string and not a
    // broken PNG.
    EXPECT_TRUE(web::encode_png_rgb(argb.data(), w, h, w * 4 - 1).empty());
    EXPECT_TRUE(web::encode_png_rgb(argb.data(), 0, h, w * 4).empty());
}

// Every differing pixel lies in one of the rectangles, each as tight as
// it can be; far-apart changes are sent apart, near ones together.
TEST(Encoders, ChangedRectanglesHoldEveryDifferingPixel) {
    const int w = 100, h = 60;
    const std::vector<uint8_t> base = test_picture(w, h);
    using Points = std::vector<std::pair<int, int>>;
    Points diagonal;
    for (int i = 0; i <= 40; ++i) diagonal.push_back({i, i});
    // Wanted rectangles are x, y, width, height, and sizes count both end pixels. Changes at (7,
    // 1) and (2, 5) span columns 2 to 7 and rows 1 to 5, hence {2, 1, 6, 5}. The last case leaves
    // the list empty because four distant changes with at most two parts can be joined in more
    // than one way; there only the limit and the coverage are checked.
    struct Case {
        const char* what;
        Points changed;
        size_t max;
        std::vector<web::Rect> want;  // empty: at most `max`, holding every change
    } cases[] = {
        {"one pixel", {{4, 3}}, 6, {{4, 3, 1, 1}}},
        {"the picture's far corner", {{99, 59}}, 6, {{99, 59, 1, 1}}},
        {"corners on different rows", {{7, 1}, {2, 5}}, 6, {{2, 1, 6, 5}}},
        {"rows between decide the left edge", {{5, 0}, {5, 6}, {1, 2}}, 6, {{1, 0, 5, 7}}},
        {"far apart", {{2, 2}, {90, 50}}, 6, {{2, 2, 1, 1}, {90, 50, 1, 1}}},
        {"near enough on one row to share a part", {{3, 30}, {96, 30}}, 6, {{3, 30, 94, 1}}},
        {"a line across many tiles", diagonal, 6, {{0, 0, 41, 41}}},
        {"a ring: one group reached twice from the row above", {{0, 0}, {20, 0}, {47, 0}, {0, 20}, {40, 20}, {20, 40}},
         6, {{0, 0, 48, 41}}},
        {"more parts than allowed", {{2, 2}, {90, 2}, {2, 50}, {90, 50}}, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> next = base;
        // Flips the lowest bit of one byte of the pixel, the smallest change there can be. A case
        // must not name the same point twice, because the second flip would undo the first.
        for (const auto& [x, y] : c.changed) next[(static_cast<size_t>(y) * w + x) * 4] ^= 1;
        const std::vector<web::Rect> got = web::changed_rects(next.data(), base.data(), w, h, c.max);
        if (!c.want.empty()) {
            // An ASSERT, because the loop below indexes both lists by the same number. The
            // comparison goes by position, so the order in which the rectangles are returned is
            // part of what is checked.
            ASSERT_EQ(got.size(), c.want.size()) << c.what;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(std::tie(got[i].x, got[i].y, got[i].width, got[i].height),
                          std::tie(c.want[i].x, c.want[i].y, c.want[i].width, c.want[i].height))
                    << c.what << ", rectangle " << i;
        }
        EXPECT_LE(got.size(), c.max) << c.what;
        for (const auto& [x, y] : c.changed)
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const web::Rect& r) {
                // The right and bottom edges are exclusive: a rectangle at x = 4 with width 1
                // holds column 4 and not column 5.
                return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            })) << c.what << ": " << x << "," << y << " in no rectangle";
    }
    EXPECT_TRUE(web::changed_rects(base.data(), base.data(), w, h, 6).empty());
}

// The worker's encodings laid in order over a page's picture give every
// picture submitted; a whole one comes first, after a resize and when asked.
TEST(Encoders, WorkerSendsChangesThatRebuildEachPicture) {
    web::PngWorker worker(2);
    Decoded page;  // what a page shows of slot 1
    size_t most_parts = 0;
    // Takes one finished encoding and lays it on the page picture, checking the flags on the way.
    // It polls for up to about a second, since the worker encodes in the background. An ASSERT
    // inside leaves only this lambda, not the test, so a failure here can be followed by further
    // ones from shows.
    auto next = [&](bool want_full, bool want_again = false) {
        std::vector<web::PngWorker::Done> got;
        for (int tries = 0; tries < 500 && got.empty(); ++tries) {
            got = worker.take();
            if (got.empty()) std::this_thread::sleep_for(2ms);
        }
        // Each submit in this test is followed by its own call of next, so no more than one result
        // can be waiting. Two would mean that a picture was encoded twice.
        EXPECT_EQ(got.size(), 1u);
        if (got.empty()) return;
        const web::PngWorker::Done& d = got.back();
        EXPECT_EQ(d.slot, 1u);
        EXPECT_EQ(d.full, want_full);
        EXPECT_EQ(d.again, want_again);
        if (d.full) {
            ASSERT_EQ(d.parts.size(), 1u);
            const Decoded whole = decode_png(d.parts[0].png);
            EXPECT_EQ(d.parts[0].x, 0);
            EXPECT_EQ(d.parts[0].y, 0);
            EXPECT_EQ(std::tie(whole.width, whole.height), std::tie(d.width, d.height));
            page = whole;
            return;
        }
        // Changes make sense only on top of a picture of the same size. This catches a resize for
        // which the worker sent parts where a whole picture was due.
        ASSERT_EQ(std::tie(page.width, page.height), std::tie(d.width, d.height));
        EXPECT_FALSE(d.parts.empty());
        most_parts = std::max(most_parts, d.parts.size());
        for (const web::PngWorker::Part& p : d.parts) {
            const Decoded part = decode_png(p.png);
            // The bounds are asserted before any pixel is written, as the loop below computes
            // plain indexes into the page picture.
            ASSERT_LE(p.x + part.width, page.width);
            ASSERT_LE(p.y + part.height, page.height);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) {
                    // In a part, an opaque pixel replaces the one on the page, and an all-zero
                    // pixel means that the page keeps what it has. Any other value, such as a
                    // half-transparent one, has no meaning in this scheme and fails.
                    const uint32_t px = part.rgb[y * part.width + x];
                    if (px >> 24 == 0xFF) page.rgb[(p.y + y) * page.width + p.x + x] = px;
                    else ASSERT_EQ(px, 0u) << "a pixel neither kept nor replaced";
                }
        }
    };
    auto shows = [&](const std::vector<uint8_t>& argb, int w, int h) {
        ASSERT_EQ(std::tie(page.width, page.height), std::tie(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(page.rgb[y * w + x], pixel(argb, w, x, y)) << x << "," << y;
    };
    int w = 70, h = 40;
    std::vector<uint8_t> pic = test_picture(w, h);
    worker.submit(1, 1, pic, w, h);
    next(true);
    shows(pic, w, h);
    for (int frame = 2; frame < 6; ++frame) {
        // Near and far-apart changes: one part or several.
        for (int k = 0; k < frame; ++k) pic[((static_cast<size_t>(3 * frame + k) * w) + 5 * k) * 4 + 1] += 40;
        // A pixel on the bottom row near the right edge, far from the block of changes near the
        // left. In frame 2 the others are at (0, 6) and (5, 7) and this one at (68, 39). The bytes
        // may wrap when added to, but adding 40 or 9 still alters them, so every frame differs
        // from the one before.
        pic[((static_cast<size_t>(h - 1) * w) + w - frame) * 4] += 9;
        worker.submit(1, frame, pic, w, h);
        next(false);
        shows(pic, w, h);
    }
    EXPECT_GT(most_parts, 1u) << "far-apart changes sent apart";
    worker.submit(1, 6, pic, w, h);  // the same picture: nothing to send
    // Gives the worker time to produce something before the empty result is checked. Without the
    // pause the check would pass simply because the worker had not got to it yet.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(worker.take().empty());
    worker.want_full(1);  // a page joined: the last picture, whole
    // The second flag marks a whole picture that repeats one already delivered, as opposed to one
    // sent because the content or the size was new.
    next(true, true);
    shows(pic, w, h);
    // The new width rules out sending changes, so a whole picture is expected although nobody
    // asked for one, and it must not be flagged as a repeat.
    w = 25;
    pic = test_picture(w, h, 3);
    worker.submit(1, 7, pic, w, h);
    next(true);
    shows(pic, w, h);
}

TEST(Encoders, ClickSoundsAreShortDistinctWavs) {
    for (bool firm : {true, false}) {
        const std::string wav = web::click_wav(firm);
        // The fixed header takes 44 bytes, and there must be samples behind it. The size at offset
        // 4 counts everything after itself, the total less 8, and the one at offset 40 counts the
        // samples alone, the total less 44.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wav.substr(36, 4), "data");
        uint32_t riff, data;
        std::memcpy(&riff, wav.data() + 4, 4);
        std::memcpy(&data, wav.data() + 40, 4);
        EXPECT_EQ(riff, wav.size() - 8);
        EXPECT_EQ(data, wav.size() - 44);
        // Two bytes per sample at 44100 samples a second: the limits of 0.01 and 0.1 seconds
        // correspond to 882 and 8820 bytes of samples.
        const double seconds = data / 2.0 / 44100;
        EXPECT_GT(seconds, 0.01);
        EXPECT_LT(seconds, 0.1);
        int peak = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) {
            int16_t s;
            std::memcpy(&s, wav.data() + i, 2);
            // The sample is widened to int before its absolute value is taken, because the
            // magnitude of -32768 does not fit into 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        EXPECT_GT(peak, 3000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        // The sound must come out the same on every call. The asset check at the end of this test
        // relies on that when it compares the served body with a freshly made one.
        EXPECT_EQ(wav, web::click_wav(firm));
    }
    EXPECT_NE(web::click_wav(true), web::click_wav(false));
    // The gauges name their sounds with backslash paths, and the page gets a URL the server
    // offers. A name that is not known maps to an empty string, so it is not turned into a path.
    EXPECT_EQ(web::sound_path("sound\\QV_sw2.wav"), "/sound/firm.wav");
    EXPECT_EQ(web::sound_path("sound\\QV_sw_sordo.wav"), "/sound/muffled.wav");
    EXPECT_EQ(web::sound_path("../etc/passwd"), "");
    ASSERT_NE(web::find_asset("/sound/firm.wav"), nullptr);
    EXPECT_EQ(web::find_asset("/sound/firm.wav")->body, web::click_wav(true));
}

// --- page messages

struct ServedHost {
    // A host set up with the placements the server uses but with no server around it, so that
    // message checks can run against real gauge sizes. The scenario is an empty object whose
    // placements are replaced before the setup is applied.
    sim::Host host;
    ServedHost() {
        draw::init_fonts();
        sim::Scenario s = sim::parse_scenario("{}", "test");
        s.placements = web::serve_placements();
        sim::apply_setup(host, s, 1.0);
    }
    // Finds a placement by gauge number and parameter; the result is the index pages use as p. It
    // returns -1 when there is none, so a caller that uses the result has to be sure that the pair
    // exists.
    int index(int gauge, const std::string& param) const {
        for (size_t i = 0; i < host.placements().size(); ++i)
            if (host.placements()[i].gauge == gauge && host.placements()[i].param == param) return static_cast<int>(i);
        return -1;
    }
};

TEST(PageMessages, EachGaugeIsPlacedOnceWhereNoViewGateStopsIt) {
    ServedHost s;
    ASSERT_EQ(s.host.placements().size(), 7u);
    for (int g = 0; g < module::GAUGE_COUNT; ++g) EXPECT_GE(s.index(g, ""), 0) << g;
    for (int g : {module::G_PFD, module::G_MFD, module::G_EIC, module::G_RADIO}) EXPECT_NE(web::popup_of(g), nullptr);
    EXPECT_EQ(web::popup_by_window(310)->gauge, module::G_MFD);
    EXPECT_EQ(web::popup_by_window(0), nullptr);
}

TEST(PageMessages, AreCheckedAgainstThePlacements) {
    ServedHost s;
    // The cases are built around the EIC because its size, 318 x 379, appears in the expected
    // messages. The index is looked up, so the order of the placements can change without touching
    // the cases.
    const int popup = s.index(module::G_EIC, "");
    struct Case {
        std::string text;
        bool ok;
        const char* error;  // part of the message, when refused
    };
    const std::string p = std::to_string(popup);
    // Positions are compared before they are cut to whole pixels: 378.9 is inside a height of 379,
    // and -0.5 is refused although cutting would make it 0. 1e300 is a valid number that lies
    // outside, while 1e999 does not fit a double and fails as JSON. A size of 0 by 0 is accepted
    // as a pair, but a single zero is not. Five pop-ups are refused even though each one is known.
    const Case cases[] = {
        {R"({"type":"down","p":)" + p + R"(,"x":317,"y":378.9})", true, ""},
        {R"({"type":"down","p":)" + p + R"(,"x":0,"y":0})", true, ""},
        {R"({"type":"up"})", true, ""},
        {R"({"type":"held"})", true, ""},
        {R"({"type":"down","p":)" + p + R"(,"x":318,"y":0})", false, "lies outside EIC (318 x 379)"},
        {R"({"type":"down","p":)" + p + R"(,"x":-0.5,"y":0})", false, "lies outside EIC"},
        {R"({"type":"down","p":)" + p + R"(,"x":0,"y":1e300})", false, "lies outside EIC"},
        {R"({"type":"down","p":)" + p + R"(,"x":0,"y":1e999})", false, "expected a JSON object"},
        {R"({"type":"down","p":7,"x":0,"y":0})", false, "down.p: no placement 7"},
        {R"({"type":"size","p":)" + p + R"(,"w":2048,"h":1})", true, ""},
        {R"({"type":"size","p":)" + p + R"(,"w":0,"h":0})", true, ""},
        {R"({"type":"size","p":)" + p + R"(,"w":2049,"h":10})", false, "size: expected whole pixels from 1 to 2048"},
        {R"({"type":"size","p":)" + p + R"(,"w":0,"h":10})", false, "size: expected whole pixels"},
        {R"({"type":"size","p":)" + p + R"(,"w":10.5,"h":10})", false, "size: expected whole pixels"},
        {R"({"type":"size","p":)" + p + R"(,"x":10,"h":10})", false, "size: unknown field x"},
        {R"({"type":"size","p":9,"w":10,"h":10})", false, "size.p: no placement 9"},
        {R"({"type":"popups","open":[300,50]})", true, ""},
        {R"({"type":"popups","open":[]})", true, ""},
        {R"({"type":"popups","open":[0]})", false, "popups: no pop-up window 0"},
        {R"({"type":"popups","open":["300"]})", false, "popups: no pop-up window \"300\""},
        {R"({"type":"popups","open":[300,310,320,50,300]})", false, "popups: expected"},
        {R"({"type":"popups"})", false, "popups: expected"},
        {R"({"type":"down","p":-1,"x":0,"y":0})", false, "down.p: no placement"},
        {R"({"type":"down","p":1.5,"x":0,"y":0})", false, "down.p: no placement"},
        {R"({"type":"down","p":"1","x":0,"y":0})", false, "down.p: expected a number"},
        {R"({"type":"down","p":1,"x":0})", false, "down.y: expected a number"},
        {R"({"type":"down","p":1,"x":0,"y":0,"hold":9})", false, "down: unknown field hold"},
        {R"({"type":"up","p":1})", false, "up: unexpected fields"},
        {R"({"type":"press"})", false, "type: unknown message \"press\""},
        {R"({"p":1})", false, "type: missing"},
        {R"([1,2])", false, "expected a JSON object"},
        {R"({"type":"up")", false, "expected a JSON object"},
        {"{\"type\":\"up\"," + std::string(600, ' ') + "}", false, "message too long"},
    };
    for (const Case& c : cases) {
        web::ClientMessage m;
        std::string error;
        EXPECT_EQ(web::parse_client_message(c.text, s.host, m, error), c.ok) << c.text << ": " << error;
        // The text is looked for inside the message and not compared whole, so the expected part
        // can leave out the details that follow it. An accepted message has no error to check.
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
        }
    }
    web::ClientMessage m;
    std::string error;
    ASSERT_TRUE(web::parse_client_message(R"({"type":"down","p":)" + p + R"(,"x":317.9,"y":12.2})", s.host, m, error));
    EXPECT_EQ(m.kind, web::ClientMessage::Down);
    EXPECT_EQ(m.placement, popup);
    // Accepted positions are cut, not rounded: 317.9 becomes 317. Rounding would give 318, which
    // is one past the last column of the EIC.
    EXPECT_EQ(m.x, 317);
    EXPECT_EQ(m.y, 12);
}

TEST(Layout, PagesPortAndHostOrAMessageNamingFieldAndValue) {
    const web::Layout l = web::parse_layout(R"({"port": 0, "host": "::1", "pages": {
        "left": {"show": "PFD"}, "centre-2": {"show": "panel", "scale": 1.5,
        "popups": {"RADIO": {"open": true, "x": 10, "y": 20, "width": 300}}}}})", "l.json");
    EXPECT_EQ(l.port, 0);
    EXPECT_EQ(l.host, "::1");
    ASSERT_EQ(l.pages.size(), 2u);
    EXPECT_EQ(l.pages.at("left"), json::parse(R"({"show": "PFD"})"));
    // The file's field width reaches the page as w, while the other fields keep their names. The
    // comparison is with the complete object, so a field added or dropped on the way would show.
    EXPECT_EQ(l.pages.at("centre-2")["popups"]["RADIO"], json::parse(R"({"open": true, "x": 10, "y": 20, "w": 300})"));
    EXPECT_FALSE(web::parse_layout("{}", "l.json").port);
    // Each message names the file, the path to the field and what was expected there. The
    // duplicate page name needs a check of its own, since a plain JSON object keeps one value per
    // key and would quietly lose the other page.
    const std::pair<const char*, const char*> bad[] = {
        {R"([])", "l.json: (top level): expected an object"},
        {R"({"port": 70000})", "l.json: port: expected a TCP port from 0 to 65535, got 70000"},
        {R"({"port": "80"})", "l.json: port: expected a TCP port"},
        {R"({"host": ""})", "l.json: host: expected an address"},
        {R"({"pages": {"a": {"show": "HUD"}}})", "l.json: pages.a.show: expected \"panel\" or a gauge"},
        {R"({"pages": {"a": {}}})", "l.json: pages.a.show: missing"},
        {R"({"pages": {"a/b": {"show": "PFD"}}})", "l.json: pages: page name \"a/b\": expected 1 to 40 letters"},
        {R"({"pages": {"a": {"show": "PFD", "scale": 0}}})", "l.json: pages.a.scale: expected a number from 0.25 to 8"},
        {R"({"pages": {"a": {"show": "PFD", "zoom": 2}}})", "l.json: pages.a.zoom: unknown field"},
        {R"({"pages": {"a": {"show": "PFD", "popups": {}}}})", "l.json: pages.a.popups: pop-ups open on panel pages only"},
        {R"({"pages": {"a": {"show": "panel", "popups": {"AP": {}}}}})", "l.json: pages.a.popups.AP: no pop-up"},
        {R"({"pages": {"a": {"show": "panel", "popups": {"PFD": {"x": 1}}}}})", "l.json: pages.a.popups.PFD: x and y go together"},
        {R"({"pages": {"a": {"show": "panel", "popups": {"PFD": {"open": 1}}}}})", "pages.a.popups.PFD.open: expected true or false"},
        {R"({"pages": {"a": {"show": "panel", "scale": NaN}}})", "l.json: pages.a.scale: NaN is not a number"},
        {R"({"pages": {"a": {"show": "PFD"}, "a": {"show": "MFD"}}})", "l.json: duplicate key \"a\""},
        {R"({"page": {}})", "l.json: page: unknown field (host, port, pages)"},
    };
    for (const auto& [text, message] : bad) {
        try {
            web::parse_layout(text, "l.json");
            // Reached only when parse_layout returns normally, which means that a faulty layout
            // got through. An exception of another type is not caught here and fails the test as
            // well.
            ADD_FAILURE() << text << ": accepted";
        } catch (const sim::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << "\n  gave: " << e.what();
        }
    }
}

TEST(Http, BareLineFeedsAreAnsweredNotLeftHanging) {
    // Such a head never ends in CR LF CR LF: refused as soon as a line ends.
    for (const char* text : {"GET / HTTP/1.1\nHost: a\n\n", "GET / HTTP/1.1\nHo", "GET / HTTP/1.1\r\nHost: a\n\r\n",
                             "\n"}) {
        const web::ParseResult r = web::parse_request(text);
        EXPECT_EQ(r.status, web::ParseResult::Error) << text;
        EXPECT_EQ(r.error, 400) << text;
    }
    // A later pipelined request is judged when its turn comes.
    EXPECT_EQ(web::parse_request("GET / HTTP/1.1\r\nHost: a\r\n\r\nGET /\n").status, web::ParseResult::Done);
}

// The port must be from 1 to 65535. An IPv6 address stands in brackets, and a colon after the
// bracket has to be followed by a number, so an empty port is refused as well.
TEST(PageMessages, HostPortOutsideRangeIsRefused) {
    for (const char* bad : {"127.0.0.1:99999", "127.0.0.1:0", "localhost:65536", "[::1]:99999", "[::1]:", "[::1]:x"})
        EXPECT_FALSE(web::loopback_host(bad)) << bad;
}

TEST(PageMessages, LoopbackHostNames) {
    for (const char* ok : {"127.0.0.1", "127.0.0.1:8018", "localhost:1", "127.9.8.7:65535", "[::1]", "[::1]:8018"})
        EXPECT_TRUE(web::loopback_host(ok)) << ok;
    for (const char* bad : {"", "evil.example", "evil.example:8018", "10.0.0.1:8018", "127.0.0.1:", "127.0.0.1:x",
                            "localhost.evil.example", "[::2]:80", "[::1", "[::1]x", "127.0.0.1.evil:80"})
        EXPECT_FALSE(web::loopback_host(bad)) << bad;
}

// --- a connection, without a socket

TEST(Connections, PageFramesReachTheHandlerInTurn) {
    std::vector<std::string> texts;
    int requests = 0;
    // The first handler gets plain requests and the second gets text messages. Both write to
    // locals of this test, which shows what was handed over and in which order without any socket.
    const web::ConnHandlers h{[&](web::Conn&, const web::Request&) { ++requests; },
                              [&](web::Conn&, const std::string& t) { texts.push_back(t); }};
    web::Conn c;
    c.page = true;
    // Set by hand so that the test can see it cleared: a connection that closes must not leave a
    // button pressed.
    c.hold.active = true;
    // Two texts and a ping, then a binary frame that closes; what follows is not read.
    c.in = masked(0x81, "a") + masked(0x89, "p") + masked(0x81, "b") + masked(0x82, "x") + masked(0x81, "late");
    // Everything is already in the input buffer, so a single call has to work through all the
    // frames. The pong goes to notes and the close frame to out, and the text after the binary
    // frame must not reach the handler.
    web::resume(c, h);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(requests, 0);
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_EQ(c.notes[0], web::ws_frame(web::WS_PONG, "p"));
    EXPECT_TRUE(c.closing);
    EXPECT_FALSE(c.hold.active);
    EXPECT_EQ(c.out, web::ws_close_frame(1003, "text messages only"));

    // A plain connection hands complete requests over; an upgrade mid-stream
    // makes the rest page frames.
    web::Conn p;
    // The upgrade request and the first page frame arrive in the same read. The handler turns the
    // connection into a page while resume is still running, so the rest of the buffer has to be
    // read as frames at once; treated as a request it would be refused as malformed.
    p.in = "GET / HTTP/1.1\r\nHost: a\r\n\r\n" + masked(0x81, "c");
    const web::ConnHandlers up{[&](web::Conn& c2, const web::Request&) {
                                   ++requests;
                                   c2.page = true;
                               },
                               h.message};
    web::resume(p, up);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(texts.back(), "c");
    EXPECT_TRUE(p.in.empty());
}

// --- routing, without a socket

TEST(Routes, EachRequestGetsItsAnswer) {
    // A complete upgrade request except for the blank line that ends it. Cases can therefore add a
    // header such as Origin, and the blank line is appended just before parsing.
    const std::string ws = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:8018\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // The pages field is the number of pages already connected when the request comes in. The same
    // valid upgrade is accepted with 0 and answered 503 with 16. Paths are compared with their
    // case, so /d/PFD is found and /d/pfd is not, and a query such as ?kiosk does not disturb the
    // match.
    struct Case {
        std::string head;
        size_t pages;
        std::string status;
        bool upgrade;
    } cases[] = {
        {ws, 0, "101", true},
        {ws, 16, "503", false},
        {ws + "Origin: http://evil.example\r\n", 0, "403", false},
        {"GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "426", false},
        {"HEAD /ws HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "405", false},
        {"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n", 0, "405", false},
        {"GET / HTTP/1.1\r\nHost: evil.example\r\n", 0, "421", false},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "200", false},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "200", false},
        {"GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "404", false},
        {"GET /d/PFD?kiosk HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "200", false},
        {"GET /d/EIC_SEL HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "200", false},
        {"GET /d/pfd HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "404", false},
        {"GET /d/ HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "404", false},
        {"GET /p/left HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "200", false},
        {"GET /p/right HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0, "404", false},
    };
    int state_asked = 0;
    const std::string body = "{\"frame\":7}\n";
    const std::map<std::string, json> named = {{"left", json::parse(R"({"show": "PFD"})")}};
    for (const Case& c : cases) {
        const web::ParseResult p = web::parse_request(c.head + "\r\n");
        ASSERT_EQ(p.status, web::ParseResult::Done) << c.head;
        // The state body is passed as a function and not as a string, so it is made only when a
        // request needs it. The counter inside proves that the other cases, refused ones included,
        // do not cause that work.
        const web::RouteContext ctx{true, c.pages,
                                    [&]() -> const std::string& {
                                        ++state_asked;
                                        return body;
                                    },
                                    &named};
        const web::Routed r = web::route(p.request, ctx);
        // The status begins at offset 9, right after "HTTP/1.1 ", and is three digits long.
        EXPECT_EQ(r.response.substr(9, 3), c.status) << c.head;
        EXPECT_EQ(r.upgrade, c.upgrade) << c.head;
    }
    // Only /state makes the state body, and it is sent as made.
    EXPECT_EQ(state_asked, 1);
    const web::ParseResult q = web::parse_request("GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // This context leaves out the named pages, which /state does not need. The body has to be the
    // very end of the response, directly after the blank line.
    const web::Routed r = web::route(q.request, {true, 0, [&]() -> const std::string& { return body; }});
    EXPECT_TRUE(r.response.ends_with("\r\n\r\n" + body));
}

// --- the running server

class Served : public testing::Test {
protected:
    // Starts `cockpit serve --port 0 ARGS` and reads the port it prints.
    void start(const std::vector<std::string>& args = {}) {
        // Port 0 lets the system pick a free port, so several test runs can share a machine. The
        // real number is known only from the address the server prints, which is why start waits
        // for that text.
        std::vector<std::string> all = {"--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        std::string text;
        std::smatch m;
        ASSERT_TRUE(server_.start(all, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"), m, text)) << text;
        // The match holds positions inside text and no copy, so both have to be alive when the
        // port is read. They are locals of the same call for that reason.
        port_ = std::stoi(m[1]);
    }

    void TearDown() override {
        // Every test of this fixture also checks the shutdown: after SIGTERM the server has to
        // exit by itself with status 0. Being ended by the signal, or crashing earlier, makes
        // WIFEXITED false and fails the test. When no server was started there is nothing to
        // check.
        if (server_.pid <= 0) return;
        const int status = server_.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    int connect_(int rcvbuf = 0) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The buffer size is set before connecting, because the TCP window is agreed on during the
        // handshake. A small one makes the server's output back up soon when the test stops
        // reading. The caller closes the returned descriptor.
        if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    static void send_all(int fd, const std::string& s) { test::send_all(fd, s); }
    static bool recv_some(int fd, std::string& buf, int ms) { return test::recv_some(fd, buf, ms); }

    struct Reply {
        int status = 0;
        std::string head, body;
        bool closed = false;  // the server closed the connection after it
    };

    // Sends raw bytes on a new connection and reads one answer.
    Reply raw(const std::string& request) const {
        const int fd = connect_();
        send_all(fd, request);
        Reply r = read_reply(fd);
        std::string rest;
        r.closed = !recv_some(fd, rest, 300) && rest.empty();
        close(fd);
        return r;
    }

    // Reads up to the blank line, then as many body bytes as Content-Length announces. The head
    // and the body share one limit of 5 seconds. Status 0 means that no complete head arrived.
    // After a HEAD request the announced body does not follow, so the second loop ends when the
    // connection does.
    static Reply read_reply(int fd) {
        Reply r;
        std::string buf;
        const auto deadline = Clock::now() + 5s;
        size_t end;
        while ((end = buf.find("\r\n\r\n")) == std::string::npos && Clock::now() < deadline)
            if (!recv_some(fd, buf, 1000)) break;
        if (end == std::string::npos) return r;
        r.head = buf.substr(0, end);
        r.status = std::stoi(r.head.substr(9, 3));
        size_t length = 0;
        std::smatch m;
        if (std::regex_search(r.head, m, std::regex("Content-Length: (\\d+)"))) length = std::stoul(m[1]);
        // The reads may have fetched part of the body along with the head, so the body starts with
        // what is left in the buffer.
        r.body = buf.substr(end + 4);
        while (r.body.size() < length && Clock::now() < deadline)
            if (!recv_some(fd, r.body, 1000)) break;
        return r;
    }

    Reply get(const std::string& path, const std::string& method = "GET") const {
        // Asks the server to close after the answer, so each call uses up one short connection and
        // a reply without a body ends quickly.
        return raw(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                   "\r\nConnection: close\r\n\r\n");
    }

    json state() const { return json::parse(get("/state").body); }

    // --- a page connection

    struct Msg {
        uint8_t opcode = 0;
        std::string data;
    };

    // Opens a page connection and returns its socket, which the test has to close. The key is the
    // fixed example key, so the expected accept value can be written out. The extra argument takes
    // whole header lines, each with its own CR LF.
    int open_page(const std::string& extra = "", int rcvbuf = 0) {
        const int fd = connect_(rcvbuf);
        send_all(fd, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
                         extra + "\r\n");
        std::string buf;
        while (buf.find("\r\n\r\n") == std::string::npos)
            if (!recv_some(fd, buf, 5000)) break;
        EXPECT_EQ(buf.substr(0, 12), "HTTP/1.1 101") << buf;
        EXPECT_NE(buf.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
        // The first page messages can arrive together with the handshake answer, so the bytes
        // behind the head are kept for next. Assigning here also discards leftovers of an earlier
        // connection, because the system reuses descriptor numbers after close.
        pending_[fd] = buf.substr(buf.find("\r\n\r\n") + 4);
        return fd;
    }

    // The next server message within `ms`.
    std::optional<Msg> next(int fd, int ms = 3000) {
        // Frames do not line up with reads. Bytes are collected per socket, one complete frame is
        // cut off the front, and the rest stays for the next call.
        std::string& buf = pending_[fd];
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (buf.size() >= 2) {
                uint64_t len = static_cast<uint8_t>(buf[1]) & 0x7F;
                size_t pos = 2;
                if (len == 126 && buf.size() >= 4) {
                    len = (uint64_t(uint8_t(buf[2])) << 8) | uint8_t(buf[3]);
                    pos = 4;
                } else if (len == 127 && buf.size() >= 10) {
                    len = 0;
                    for (int i = 0; i < 8; ++i) len = (len << 8) | uint8_t(buf[2 + i]);
                    pos = 10;
                } else if (len >= 126) {
                    // The second byte announces a longer length whose bytes have not all arrived.
                    // Setting pos to 0 marks the frame as not yet readable, so the loop goes on to
                    // read more.
                    pos = 0;
                }
                if (pos && buf.size() >= pos + len) {
                    Msg m{static_cast<uint8_t>(buf[0] & 0x0F), buf.substr(pos, len)};
                    buf.erase(0, pos + len);
                    return m;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || !recv_some(fd, buf, static_cast<int>(left))) return std::nullopt;
        }
    }

    // Reads messages until a text message of `type` (others are skipped).
    std::optional<json> next_text(int fd, const std::string& type, int ms = 3000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // At least one millisecond is passed on, since the remaining time can drop to zero
            // between the loop's check and this line. Messages of other kinds are consumed and
            // gone, so a test has to wait for its messages in the order in which the server sends
            // them.
            auto m = next(fd, static_cast<int>(std::max<int64_t>(1, left)));
            if (!m) return std::nullopt;
            if (m->opcode != web::WS_TEXT) continue;
            json j = json::parse(m->data);
            if (j["type"] == type) return j;
        }
        return std::nullopt;
    }

    // Wraps the message in a masked final text frame, the only form of message the server accepts
    // from a page.
    static void say(int fd, const json& j) { send_all(fd, masked(0x81, j.dump())); }

    // Reads and drops what arrives for `d`, answering nothing.
    void drain(int fd, std::chrono::milliseconds d) {
        const auto deadline = Clock::now() + d;
        while (Clock::now() < deadline) next(fd, 20);
    }

    // The child process belongs to the fixture, and TearDown stops it even when a test has ended
    // early at an ASSERT.
    test::ServeProcess server_;
    int port_ = 0;
    // Bytes received but not yet taken as messages, by socket. open_page fills the entry, and next
    // reads from it and adds to it.
    std::map<int, std::string> pending_;
};

TEST_F(Served, AnswersOnlyItsOwnPathsAndBadRequestsChangeNothing) {
    start();
    const json before = state();
    for (const char* path : {"/", "/app.js", "/style.css", "/sound/firm.wav", "/sound/muffled.wav", "/state"}) {
        const Reply r = get(path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_FALSE(r.body.empty()) << path;
    }
    EXPECT_NE(get("/").body.find("<script src=\"/app.js\"></script>"), std::string::npos);
    EXPECT_NE(get("/").head.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
    EXPECT_NE(get("/app.js").head.find("Content-Type: text/javascript"), std::string::npos);
    // A HEAD answer has the same headers as GET, including the length of the body it leaves out,
    // so that length is compared with a real GET.
    const Reply head = get("/app.js", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_NE(head.head.find("Content-Length: " + std::to_string(get("/app.js").body.size())), std::string::npos);

    // These are sent exactly as written, with no clean-up of dots or double slashes as a browser
    // would do. The names must match literally, so even harmless variants such as /app.js/ or
    // /STATE are not found.
    for (const char* path : {"/index.html", "/../etc/passwd", "/%2e%2e/etc/passwd", "/app.js/", "//app.js",
                             "/sound/", "/sound/../app.js", "/etc/passwd", "/favicon.ico", "/STATE"})
        EXPECT_EQ(get(path).status, 404) << path;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"POST /state HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 405},
        {"DELETE / HTTP/1.1\r\n" + host + "\r\n", 405},
        {"GET / HTTP/1.1\r\n" + host + "Content-Length: 4\r\n\r\n{}{}", 413},
        {"GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(port_) + "\r\n\r\n", 421},
        {"GET /ws HTTP/1.1\r\n" + host + "\r\n", 426},
        {"GET /ws HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 8\r\n\r\n", 426},
        {"GET /ws HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: short\r\n\r\n", 400},
        {"GET /ws HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://evil.example\r\n\r\n", 403},
        {"GARBAGE\r\n\r\n", 400},
        {"GET / HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"GET /ws HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n" + host + "X: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
    };
    for (const Case& c : cases) {
        const Reply r = raw(c.request);
        EXPECT_EQ(r.status, c.status) << c.request.substr(0, 70);
    }
    // A malformed request ends its connection: nothing after it is read.
    const Reply r = raw("BAD\r\n\r\nGET /state HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.closed);

    const json after = state();
    // The state also contains counters that move on by themselves, so the two snapshots cannot be
    // compared whole. The published values, the windows and the one variable that the heading knob
    // changes stand for what a client could have altered.
    EXPECT_EQ(after["published"], before["published"]);
    EXPECT_EQ(after["windows"], before["windows"]);
    EXPECT_EQ(after["simvars"]["107"], before["simvars"]["107"]);
    EXPECT_GT(after["frame"].get<int>(), before["frame"].get<int>());  // the loop ran meanwhile
}

// A picture message's fields: the PNG's place and the whole picture's size.
struct PictureFields {
    int x, y, width, height;
};
PictureFields picture_fields(const std::string& data) {
    // The numbers are 16 bits with the low byte first: bytes 24 02 are 548. In the message, byte 0
    // is the kind, byte 1 the placement and bytes 2 to 5 the frame. The part's x and y follow at 6
    // and 8, the whole picture's size at 10 and 12, and the PNG begins at 14.
    auto le16 = [&](size_t at) { return static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8); };
    return {le16(6), le16(8), le16(10), le16(12)};
}
std::pair<int, int> png_size(const std::string& data) {
    // This is the size of the whole picture, not of the PNG in this message, which may hold only a
    // changed part of it.
    const PictureFields f = picture_fields(data);
    return {f.width, f.height};
}

TEST_F(Served, PagesClickHoldAndOpenPopups) {
    start();
    const int page = open_page("Origin: http://127.0.0.1:" + std::to_string(port_) + "\r\n");
    const auto hello = next_text(page, "hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["max_side"], web::kMaxPictureSide);
    // A reference into hello, used by the index lambda and by the loops further down, so hello has
    // to stay alive to the end of the test.
    const json& ps = (*hello)["placements"];
    ASSERT_EQ(ps.size(), 7u);
    auto index = [&](const std::string& gauge) {
        for (const auto& p : ps)
            if (p["gauge"] == gauge) return p["index"].get<int>();
        return -1;
    };
    const int ap = index("AP"), eic_sel = index("EIC_SEL"), pfd = index("PFD"), radio = index("RADIO");
    ASSERT_GE(ap, 0);
    EXPECT_EQ(ps[pfd]["window"], 300);
    EXPECT_EQ(ps[ap]["window"], nullptr);
    EXPECT_EQ(ps[radio]["screens"], json::parse("[[34, 19, 119, 146]]"));
    // The AP heading knob's right side: an up arrow that repeats.
    bool knob = false;
    for (const auto& a : ps[ap]["areas"])
        if (a == json{347, 58, 10, 19, 1, 1}) knob = true;
    EXPECT_TRUE(knob) << ps[ap]["areas"];

    // Pictures come for what the page shows, at the size it shows them.
    for (const auto& p : ps) {
        const int i = p["index"].get<int>();
        // The PFD is asked for at twice its design size and the others at their own. That gives
        // 548 x 648 for a design of 274 x 324, and shows that each placement is scaled on its own.
        const int f = i == pfd ? 2 : 1;
        say(page, {{"type", "size"}, {"p", i}, {"w", f * p["design"][0].get<int>()}, {"h", f * p["design"][1].get<int>()}});
    }
    std::map<int, std::pair<int, int>> sizes;
    auto deadline = Clock::now() + 5s;
    while (sizes.size() < ps.size() && Clock::now() < deadline)
        if (auto m = next(page, 500); m && m->opcode == web::WS_BINARY) {
            ASSERT_GE(m->data.size(), 38u);
            EXPECT_EQ(m->data[0], 1);
            EXPECT_EQ(m->data.substr(14, 4), "\x89PNG");
            const int i = static_cast<uint8_t>(m->data[1]);
            sizes[i] = png_size(m->data);
        }
    ASSERT_EQ(sizes.size(), ps.size());
    EXPECT_EQ(sizes[pfd], std::make_pair(548, 648));
    EXPECT_EQ(sizes[ap], std::make_pair(542, 92));

    // Pages asking for more pixels than the server draws get every picture
    // smaller alike.
    const int greedy = open_page();
    ASSERT_TRUE(next_text(greedy, "hello"));
    // Seven squares of 2048 x 2048 come to 29,360,128 pixels, more than the server is willing to
    // draw. That makes it reduce all of them.
    for (const auto& p : ps) say(greedy, {{"type", "size"}, {"p", p["index"]}, {"w", 2048}, {"h", 2048}});
    // The asks may reach the server over several loop turns: pictures sized
    // for a part of them come first, so the newest picture of each counts.
    std::map<int, std::pair<int, int>> big;
    auto served = [&] {
        int64_t sum = 0;
        for (const auto& [i, size] : big) sum += int64_t(size.first) * size.second;
        return sum;
    };
    deadline = Clock::now() + 5s;
    while ((big.size() < ps.size() || served() > web::kMaxServedPixels) && Clock::now() < deadline)
        if (auto m = next(greedy, 500); m && m->opcode == web::WS_BINARY) {
            const auto size = png_size(m->data);
            // Pictures still drawn at the first page's sizes can arrive before the new asks take
            // effect, and none of those is more than 1000 wide. Later pictures overwrite earlier
            // ones, so the map settles on the final sizes.
            if (size.first > 1000) big[static_cast<uint8_t>(m->data[1])] = size;
        }
    ASSERT_EQ(big.size(), ps.size());
    for (const auto& [i, size] : big) EXPECT_EQ(size.first, size.second) << i;
    const int64_t total = served();
    EXPECT_LE(total, web::kMaxServedPixels);
    // The total has to come close to the limit as well as stay under it. Otherwise pictures made
    // far too small would also pass.
    EXPECT_GT(total, web::kMaxServedPixels * 99 / 100);
    close(greedy);
    drain(page, 300ms);

    // A second page showing the AP alone gets the AP's pictures only.
    const int other = open_page();
    ASSERT_TRUE(next_text(other, "hello"));
    say(other, {{"type", "size"}, {"p", ap}, {"w", 271}, {"h", 46}});
    say(other, {{"type", "down"}, {"p", ap}, {"x", 228}, {"y", 20}});  // SPEED: its light changes the AP
    // The loop runs for the full second and does not stop at the first picture, so one from
    // another placement would be noticed. The click on SPEED makes sure that the AP has something
    // new to send.
    std::set<int> other_pictures;
    deadline = Clock::now() + 1s;
    while (Clock::now() < deadline)
        if (auto m = next(other, 100); m && m->opcode == web::WS_BINARY)
            other_pictures.insert(static_cast<uint8_t>(m->data[1]));
    EXPECT_EQ(other_pictures, std::set<int>{ap});

    // A page button: its click sound and its published value.
    say(page, {{"type", "down"}, {"p", eic_sel}, {"x", 160}, {"y", 20}});
    // Waiting for the sound proves that the server has handled the click. The state is read over
    // another connection, and without this wait it could be fetched before the press had been
    // applied.
    const auto sound = next_text(page, "sound");
    ASSERT_TRUE(sound);
    EXPECT_TRUE((*sound)["url"] == "/sound/firm.wav" || (*sound)["url"] == "/sound/muffled.wav") << *sound;
    EXPECT_EQ(state()["published"]["eic_modo"], 3);

    // A display click toggles the pop-up of the page that clicked, and no
    // other's; the host's window opens as that page says it opened it.
    say(page, {{"type", "down"}, {"p", pfd}, {"x", 100}, {"y", 100}});
    const auto toggle = next_text(page, "popup");
    ASSERT_TRUE(toggle);
    EXPECT_EQ((*toggle)["window"], 300);
    EXPECT_FALSE(next_text(other, "popup", 300));
    // The click only asks the page to toggle its pop-up. The host's window is still closed here
    // and follows when the page reports its list of open pop-ups.
    EXPECT_EQ(state()["windows"]["300"], false);
    say(page, {{"type", "popups"}, {"open", {300}}});
    // The pause lets the server read the message before the state is asked for on a separate
    // connection, as the two have no order between them.
    drain(page, 100ms);
    EXPECT_EQ(state()["windows"]["300"], true);
    // It stays open while a page has it open, and closes with that page.
    say(other, {{"type", "popups"}, {"open", json::array()}});
    drain(other, 100ms);
    EXPECT_EQ(state()["windows"]["300"], true);
    // A third page opens a window that is already open and one that is not. When it leaves, 50
    // closes because no other page has it, while 300 stays open for the first page. A window is
    // open as long as one connected page lists it.
    const int third = open_page();
    ASSERT_TRUE(next_text(third, "hello"));
    say(third, {{"type", "popups"}, {"open", {300, 50}}});
    drain(third, 100ms);
    EXPECT_EQ(state()["windows"]["50"], true);
    close(third);
    drain(page, 200ms);
    EXPECT_EQ(state()["windows"]["50"], false);
    EXPECT_EQ(state()["windows"]["300"], true);
    say(page, {{"type", "popups"}, {"open", json::array()}});
    drain(page, 100ms);
    EXPECT_EQ(state()["windows"]["300"], false);
    close(other);

    // Held: the heading knob steps while the page keeps the press alive, and
    // stops on release.
    const double start_heading = state()["simvars"]["107"].get<double>();
    // The point (350, 60) lies in the area checked above, which starts at (347, 58) and is 10 wide
    // and 19 high, so this press is one that repeats.
    say(page, {{"type", "down"}, {"p", ap}, {"x", 350}, {"y", 60}});
    for (int i = 0; i < 4; ++i) {
        drain(page, 250ms);
        // Sent every 250 ms, this tells the server that the button is still down. The press
        // further below leaves it out and has to end on its own.
        say(page, {{"type", "held"}});
    }
    say(page, {{"type", "up"}});
    drain(page, 200ms);
    const double held_heading = state()["simvars"]["107"].get<double>();
    // Headings wrap at 360, so the difference is brought back into range: from 359 to 3 is -356,
    // and adding 360 gives 4 steps.
    const double steps = std::fmod(held_heading - start_heading + 360, 360);
    EXPECT_GE(steps, 3) << start_heading << " -> " << held_heading;
    drain(page, 500ms);
    EXPECT_EQ(state()["simvars"]["107"].get<double>(), held_heading) << "still repeating after release";

    // A press whose page goes quiet stops by itself.
    say(page, {{"type", "down"}, {"p", ap}, {"x", 350}, {"y", 60}});
    drain(page, 1500ms);
    const double quiet = state()["simvars"]["107"].get<double>();
    // The press was given 1.5 seconds to run out. From then on the heading must hold still for
    // another 600 ms.
    drain(page, 600ms);
    EXPECT_EQ(state()["simvars"]["107"].get<double>(), quiet) << "a press without keep-alive kept repeating";

    // Bad messages get an error and change nothing.
    const json before = state();
    // Each message breaks one rule: an unknown placement, a size beyond the limit, an x of 274 on
    // a gauge 274 wide (the last column is 273), a number sent as text, and an unknown type. The
    // reply to each is awaited before the next is sent, so every message is known to have been
    // judged before the final state is read.
    for (const json& bad : {json{{"type", "down"}, {"p", 99}, {"x", 1}, {"y", 1}},
                            json{{"type", "size"}, {"p", pfd}, {"w", 99999}, {"h", 1}},
                            json{{"type", "down"}, {"p", pfd}, {"x", 274}, {"y", 1}},
                            json{{"type", "down"}, {"p", pfd}, {"x", "1"}, {"y", 1}}, json{{"type", "fly"}}}) {
        say(page, bad);
        const auto e = next_text(page, "error");
        ASSERT_TRUE(e) << bad;
    }
    const json after = state();
    EXPECT_EQ(after["published"], before["published"]);
    EXPECT_EQ(after["windows"], before["windows"]);
    EXPECT_EQ(after["simvars"]["107"], before["simvars"]["107"]);
    close(page);
}

TEST_F(Served, ProtocolViolationsClosePageConnections) {
    start();
    struct Case {
        std::string frame;
        uint16_t code;
    };
    const Case cases[] = {
        {masked(0x81, R"({"type":"up"})", false), 1002},
        {masked(0x82, "\x01\x02"), 1003},
        {masked(0x81, std::string(4096, ' ')), 1009},
    };
    for (const Case& c : cases) {
        const int page = open_page();
        send_all(page, c.frame);
        std::optional<Msg> m;
        // Skips the greeting and whatever else was sent before the close. The loop also ends when
        // nothing more comes in time, and then m is empty and the ASSERT below reports it.
        while ((m = next(page)) && m->opcode != web::WS_CLOSE) {
        }
        ASSERT_TRUE(m) << c.code;
        ASSERT_GE(m->data.size(), 2u);
        // A close frame starts with its code, high byte first: 03 EA is 1002. The size is checked
        // before, as the payload could be empty.
        EXPECT_EQ((uint8_t(m->data[0]) << 8) | uint8_t(m->data[1]), c.code);
        EXPECT_FALSE(next(page, 1000)) << "connection left open";
        close(page);
    }
    // Pings are answered; a close is returned and ends the connection.
    const int page = open_page();
    send_all(page, masked(0x89, "abc"));
    std::optional<Msg> m;
    while ((m = next(page)) && m->opcode != web::WS_PONG) {
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data, "abc");
    // The two bytes are 1000, the code for a normal end. The string is safe to pass as a literal
    // because neither byte is zero.
    send_all(page, masked(0x88, "\x03\xe8"));
    while ((m = next(page)) && m->opcode != web::WS_CLOSE) {
    }
    ASSERT_TRUE(m);
    close(page);
}

#if defined(__SANITIZE_ADDRESS__)
// Tests use this to relax or skip limits on speed and memory, which do not hold when the address
// sanitizer slows the program down and holds on to freed blocks.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Reads the memory a process has resident from Linux's /proc, in kB. The label VmRSS: is six
// characters long, and stol skips the blanks after it and stops before the unit. It returns -1
// when the process is gone or the line is missing.
long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A page that stops reading while every display changes each frame: the
// loop keeps its pace, the page that reads gets each changed picture of
// every frame, and the server's memory stays bounded.
TEST_F(Served, APageThatStopsReadingHoldsNothingUp) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("cockpit_serve_" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the server is started with it. The process id in its name keeps test runs
    // going on at the same time apart.
    std::ofstream(file) << R"({"simvars": {"DISPLAY_POWER": 1},
        "timeline": {"loop": true, "keys": [
        {"t": 0, "simvars": {"ALTITUDE_FT": 1000, "HEADING_DEG": 0, "ENG1_N1": 20, "PITCH_DEG": -5}},
        {"t": 2, "simvars": {"ALTITUDE_FT": 9000, "HEADING_DEG": 359, "ENG1_N1": 99, "PITCH_DEG": 5}}]}})";
    start({file.string(), "--rate", "30"});
    // After its handshake this page is only written to and not read from again. With a receive
    // buffer of 4096 bytes the server can soon send it nothing more.
    const int stuck = open_page("", 4096);
    const int live = open_page();
    const auto hello = next_text(live, "hello");
    ASSERT_TRUE(hello);
    std::vector<int> moving;  // the three displays, shown large on both pages
    for (const auto& p : (*hello)["placements"])
        if (!p["screens"].empty() && p["gauge"] != "RADIO") {
            moving.push_back(p["index"].get<int>());
            for (int fd : {stuck, live})
                say(fd, {{"type", "size"}, {"p", p["index"]}, {"w", std::lround(1.6 * p["design"][0].get<int>())},
                         {"h", std::lround(1.6 * p["design"][1].get<int>())}});
        }
    ASSERT_EQ(moving.size(), 3u);
    // Lets both pages' first pictures and the buffers they need come into being before memory is
    // measured, so that only later growth counts.
    drain(live, 1000ms);
    const long rss0 = rss_kb(server_.pid);
    const json s0 = state();
    const auto t0 = Clock::now();
    // A set, so that a frame counts once for a placement even if its picture were to arrive in
    // more than one message.
    std::map<int, std::set<uint32_t>> frames;  // placement -> frames whose picture arrived
    while (Clock::now() - t0 < 4s)
        if (auto m = next(live, 100); m && m->opcode == web::WS_BINARY) {
            uint32_t f = 0;
            // The frame number has its low byte first at offset 2, so the loop goes from the
            // highest byte down and shifts each one in.
            for (int b = 3; b >= 0; --b) f = (f << 8) | static_cast<uint8_t>(m->data[2 + b]);
            frames[static_cast<uint8_t>(m->data[1])].insert(f);
        }
    const json s1 = state();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long rss1 = rss_kb(server_.pid);
    // The number of frames the server really ran, taken from its own counter. The share below is
    // measured against this and not against the nominal rate, so a slow machine does not fail the
    // test.
    const double ran = s1["frame"].get<double>() - s0["frame"].get<double>();
    EXPECT_EQ(s1["pages"], 2);
    // The encoder skips to the newest picture when it falls behind, as it
    // does in sanitizer builds.
    const double share = kSanitized ? 0.2 : 0.8;
    for (int i : moving)
        EXPECT_GE(frames[i].size(), share * ran) << "placement " << i << " got " << frames[i].size() << " of "
                                                 << ran << " frames";
    // Sanitizer builds draw too slowly for the pace, and their allocator keeps
    // freed memory in quarantine: pace and memory are measured without them.
    if (!kSanitized) {
        // Half the rate: a loop held up by the stuck page would all but stop,
        // while a machine busy with other tests only slows it a little.
        EXPECT_GT(ran / seconds, 9) << "the loop slowed down";
        EXPECT_LT(rss1 - rss0, 8 * 1024) << "memory grew from " << rss0 << " kB to " << rss1 << " kB";
    }
    close(stuck);
    close(live);
    fs::remove(file);
}

// What a page composes of the pictures it receives, laid in order, is the
// server's own picture once the displays stop moving, for a page there
// from the start and one that joins while they move; the first page gets
// no whole picture again when the second joins.
TEST_F(Served, APagesComposedPicturesAreTheServersOwn) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("cockpit_compose_" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << R"({"simvars": {"773": 1},
        "timeline": {"keys": [
        {"t": 0, "simvars": {"74": 1000, "81": 0, "80": 0, "61": 180, "624": 20, "78": -5}},
        {"t": 2, "simvars": {"74": 3000, "81": 70, "80": 20, "61": 230, "624": 99, "78": 5}}]}})";
    // The child inherits the environment at fork, so the variable has to be set before start. It
    // is removed right afterwards so that servers started by later tests in this process do not
    // see it.
    setenv("COCKPIT_TEST_PICTURES", "1", 1);
    start({file.string(), "--rate", "15"});
    unsetenv("COCKPIT_TEST_PICTURES");
    // What one page has put together: the current picture per placement, how many messages were
    // laid on it, and how many of those were whole pictures.
    struct Page {
        int fd = -1;
        std::map<int, Decoded> composed;
        std::map<int, int> laid, whole;
    };
    std::vector<int> shown;
    // Connects a page and asks for the three displays at their design size. The list shown is
    // rebuilt on each join, and as both pages use the same server it comes out the same.
    auto join = [&](Page& pg) {
        pg.fd = open_page();
        const auto hello = next_text(pg.fd, "hello");
        ASSERT_TRUE(hello);
        shown.clear();
        for (const auto& p : (*hello)["placements"])
            if (p["gauge"] == "PFD" || p["gauge"] == "MFD" || p["gauge"] == "EIC") {
                shown.push_back(p["index"].get<int>());
                say(pg.fd, {{"type", "size"}, {"p", p["index"]}, {"w", p["design"][0]}, {"h", p["design"][1]}});
            }
    };
    auto lay = [&](Page& pg, const Msg& m) {
        ASSERT_GE(m.data.size(), 14u + 26);
        auto u16 = [&](size_t at) { return uint8_t(m.data[at]) | (uint8_t(m.data[at + 1]) << 8); };
        const int i = uint8_t(m.data[1]), x = u16(6), y = u16(8), w = u16(10), h = u16(12);
        const Decoded part = decode_png(m.data.substr(14));
        ASSERT_GT(part.width, 0);
        Decoded& pic = pg.composed[i];
        // Offset 25 of a PNG is its colour type, here counted from where the PNG begins in the
        // message. Type 2 has no alpha and stands for a whole picture, which replaces the old one.
        // The code then goes on, so a whole picture is counted in laid too.
        if (m.data[14 + 25] == 2) {  // RGB: a whole picture
            ASSERT_EQ(std::make_tuple(x, y, part.width, part.height), std::make_tuple(0, 0, w, h));
            pic = part;
            ++pg.whole[i];
        }
        // A placement that has had no whole picture yet is still 0 x 0, so a change that arrives
        // first fails here and is not laid on nothing.
        ASSERT_EQ(std::tie(pic.width, pic.height), std::tie(w, h)) << "a change to a picture the page has not";
        ++pg.laid[i];
        for (int py = 0; py < part.height; ++py)
            for (int px = 0; px < part.width; ++px)
                if (const uint32_t v = part.rgb[py * part.width + px]; v >> 24 == 0xFF)
                    pic.rgb[(y + py) * w + x + px] = v;
    };
    Page first, second;
    join(first);
    const auto t0 = Clock::now();
    // The timeline ends after 2 seconds and does not loop. The remaining time lets the displays
    // come to rest and the last changes arrive, so that the server's picture fetched below is the
    // one the pages should show.
    while (Clock::now() - t0 < 4s) {
        if (second.fd < 0 && Clock::now() - t0 > 1s) {
            join(second);
            // The second page joins after one second, while the displays move. Clearing the counts
            // here means that anything left in whole at the end was sent to the first page after
            // that moment.
            first.whole.clear();
        }
        for (Page* pg : {&first, &second})
            if (pg->fd >= 0)
                if (auto m = next(pg->fd, 10); m && m->opcode == web::WS_BINARY) lay(*pg, *m);
    }
    for (Page* pg : {&first, &second}) {
        const char* which = pg == &first ? "first page" : "second page";
        for (int i : shown) {
            const Reply r = get("/test/picture/" + std::to_string(i));
            ASSERT_EQ(r.status, 200);
            const Decoded& pic = pg->composed[i];
            // The server's picture has four bytes per pixel, so the sizes must match before the
            // bytes are compared. A placement for which no picture came would differ here.
            ASSERT_EQ(r.body.size(), pic.rgb.size() * 4) << which << ", placement " << i;
            int differ = 0;
            for (size_t k = 0; k < pic.rgb.size(); ++k) {
                const uint32_t v = pic.rgb[k];
                const uint8_t* want = reinterpret_cast<const uint8_t*>(r.body.data()) + 4 * k;
                // The raw bytes are in the order red, green, blue, and the fourth is ignored.
                // Differing pixels are counted and reported once per picture, not one failure per
                // pixel.
                differ += uint8_t(v >> 16) != want[0] || uint8_t(v >> 8) != want[1] || uint8_t(v) != want[2];
            }
            EXPECT_EQ(differ, 0) << which << ", placement " << i << " after " << pg->laid[i] << " pictures";
            EXPECT_GT(pg->laid[i], 10) << which << ", placement " << i << " moved";
        }
    }
    // A sanitized reader can fall far enough behind to need one of its own.
    if (!kSanitized) {
        EXPECT_TRUE(first.whole.empty()) << "the first page got a whole picture again when the second joined";
    }
    EXPECT_EQ(get("/test/picture/99").status, 404);
    close(first.fd);
    close(second.fd);
    fs::remove(file);
}

TEST_F(Served, SlowHeadersCannotShutOutOtherClients) {
    start();
    // More trickling clients than the server holds connections, each
    // sending a byte now and then so no idle timer runs out.
    std::vector<int> slow;
    for (size_t i = 0; i < sim::limits::kMaxConnections + 6; ++i) {
        // Every client sends the first letter of GET and then nothing that would complete even the
        // request line, so each holds a connection without giving the server anything to answer.
        slow.push_back(connect_());
        send_all(slow.back(), "G");
    }
    std::this_thread::sleep_for(200ms);
    // Asked while the slow clients outnumber the places, so the server has to make room for a
    // client that sends its whole request at once.
    const Reply r = get("/state");
    EXPECT_EQ(r.status, 200) << "a new client was shut out";
    const auto deadline = Clock::now() + sim::limits::kRequestHeadTime + 2s;
    while (Clock::now() < deadline) {
        // The server will have closed some of these sockets by now. MSG_NOSIGNAL keeps a write to
        // them from ending the test with SIGPIPE, and MSG_DONTWAIT keeps one full socket from
        // holding up the rest.
        for (int fd : slow) send(fd, "E", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(500ms);
    }
    // Every one of them has been answered 408 or dropped by now.
    for (int fd : slow) {
        // Collects whatever the server sent before it let go. Both outcomes are accepted: a 408
        // answer, or nothing at all for a client dropped to make room.
        std::string got;
        while (recv_some(fd, got, 200)) {
        }
        EXPECT_TRUE(got.empty() || got.rfind("HTTP/1.1 408", 0) == 0) << got.substr(0, 40);
        char b;
        EXPECT_LE(recv(fd, &b, 1, MSG_DONTWAIT), 0) << "still open";
        close(fd);
    }
}

TEST_F(Served, PipeliningAndNonReadingClientsStayBounded) {
    start();
    // There is no Connection: close, so the server has to go on to the next request after each
    // answer. With a five-digit port a request is 46 bytes, and the pipeline holds about 1300 of
    // them.
    const std::string request = "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
    std::string pipeline;
    while (pipeline.size() < 60000) pipeline += request;
    const long rss0 = rss_kb(server_.pid);
    const json s0 = state();
    std::vector<int> greedy;  // pipeline thousands of requests and never read an answer
    for (int i = 0; i < 60; ++i) {
        greedy.push_back(connect_(4096));
        // One attempt that does not block: the system takes as much as fits and the rest is left
        // out. That is enough, since the answers to it are far larger than what the 4096-byte
        // receive buffer can hold.
        send(greedy.back(), pipeline.data(), pipeline.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    std::this_thread::sleep_for(2s);
    const auto t = Clock::now();
    const json s1 = state();
    const auto answered_in = Clock::now() - t;
    const long rss1 = rss_kb(server_.pid);
    // A well-behaved client must still be served promptly while 60 others have answers waiting
    // that they do not collect. The frame counter checked next shows that the simulation went on
    // as well.
    EXPECT_LT(answered_in, 1s);
    EXPECT_GT(s1["frame"].get<int>(), s0["frame"].get<int>());
    if (!kSanitized) {  // the sanitizers' allocator keeps freed memory in quarantine
        EXPECT_LT(rss1 - rss0, 32 * 1024) << "memory grew from " << rss0 << " kB to " << rss1 << " kB";
    }
    for (int fd : greedy) close(fd);
}

}  // namespace
