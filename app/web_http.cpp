/*
 * Parses HTTP request heads and WebSocket frames from the start of a byte buffer, and builds the
 * answers to both. The parsers keep no state between calls: on partial input they return a default
 * result, and the caller tries again from the same start once more bytes have come. A finished
 * result says how many bytes to remove, so whatever follows stays for the next parse. The hash and
 * encoding helpers serve only the WebSocket handshake, after which a connection moves from
 * parse_request to parse_ws_frame.
 */
#include "app/web_http.h"

#include <algorithm>
#include <cstring>

namespace web {
namespace {

bool is_tchar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only, so the result does not depend on the locale.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Sets no consumed count: after an error handle_http drops the whole input and closes.
ParseResult error(int status, std::string reason) {
    ParseResult r;
    r.status = ParseResult::Error;
    r.error = status;
    r.reason = std::move(reason);
    return r;
}

// n must be 1 to 31, because shifting a 32-bit value by 32 is undefined. The callers use 1, 5 and
// 30.
uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

size_t Request::count(std::string_view name) const {
    return static_cast<size_t>(std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; }));
}

// Names are stored in lower case, so `name` must be lower case too. Of repeated headers the first
// is returned, and the pointer lasts only as long as the request's header list is unchanged.
const std::string* Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return &v;
    return nullptr;
}

// Looks through every header of that name, so a list split over several lines works as one. With
// "Connection: keep-alive, Upgrade" the token "upgrade" is found as the second item, trimmed and
// compared without regard to case.
bool Request::has_token(std::string_view name, std::string_view token) const {
    for (const auto& [k, v] : headers) {
        if (k != name) continue;
        std::string_view rest = v;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            if (iequals(trim(rest.substr(0, comma)), token)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

namespace {

// Whether some line of `text` ends in a bare LF: such a head never ends in
// CR LF CR LF and would otherwise wait for the idle close.
bool bare_lf(std::string_view text) {
    // Only an LF is judged, by the byte before it, so text cut off right after a CR passes.
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        if (i == 0 || text[i - 1] != '\r') return true;
    return false;
}

}  // namespace

ParseResult parse_request(std::string_view buf, const Limits& limits) {
    // The 4 extra bytes let a head of exactly max_head bytes be found with its terminator, and the
    // search never runs further into the buffer.
    const size_t end = buf.substr(0, limits.max_head + 4).find("\r\n\r\n");
    // Stops at the end of this head: the bytes after it belong to the next message, where a lone
    // LF may be legitimate.
    if (bare_lf(buf.substr(0, end == std::string_view::npos ? limits.max_head + 4 : end + 4)))
        return error(400, "lines must end in CR LF");
    if (end == std::string_view::npos) {
        const size_t eol = buf.find("\r\n");
        const size_t line = eol == std::string_view::npos ? buf.size() : eol;
        // Refuses an endless request line before the head is complete. The 32 covers the rest of a
        // valid line: a method of up to 16, two spaces and a version of 8 make 26, so no
        // acceptable target fails here.
        if (line > limits.max_target + 32) return error(414, "request line too long");
        if (buf.size() > limits.max_head) return error(431, "request head too large");
        return {};
    }
    if (end > limits.max_head) return error(431, "request head too large");
    const std::string_view head = buf.substr(0, end);

    ParseResult r;
    Request& q = r.request;
    const size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    const size_t sp1 = line.find(' ');
    // Passing npos on lets one check below cover a missing first or second space. For "GET /a
    // HTTP/1.1" the spaces are at 3 and 6, and the target is the 2 bytes from 4.
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return error(400, "malformed request line");
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (method.empty() || method.size() > 16 ||
        !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return error(400, "malformed method");
    if (target.size() > limits.max_target) return error(414, "request target too long");
    // Only targets starting with a slash pass, not "*" or a full URL. Bytes from 0x80 up fail
    // whether char is signed or not.
    if (target.empty() || target[0] != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return error(400, "malformed request target");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return error(400, "unsupported protocol version");
    q.method = method;
    q.target = target;
    // Without a '?' find gives npos, and the path is the whole target.
    q.path = target.substr(0, target.find('?'));
    q.version = version;

    // A head of just the request line has no CR LF left in it, and so no headers.
    std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    while (!rest.empty()) {
        const size_t e = rest.find("\r\n");
        const std::string_view h = rest.substr(0, e);
        rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
        // Checked before adding, so exactly max_headers fields are accepted.
        if (q.headers.size() >= limits.max_headers) return error(431, "too many header fields");
        const size_t colon = h.find(':');
        // A space before the colon stays part of the name and fails the character check below.
        if (colon == 0 || colon == std::string_view::npos) return error(400, "malformed header field");
        const std::string_view name = h.substr(0, colon);
        // Also rejects folded continuation lines, which start with a space.
        if (!std::all_of(name.begin(), name.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); }))
            return error(400, "malformed header name");
        const std::string_view value = trim(h.substr(colon + 1));
        // Bytes from 0x80 up are let through, and tab is the one control character allowed. The
        // cast matters: as a signed char those high bytes would be negative and fail.
        if (!std::all_of(value.begin(), value.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u == '\t' || (u >= 0x20 && u != 0x7f);
            }))
            return error(400, "malformed header value");
        // header(), count() and has_token() compare names exactly and rely on this lower case.
        std::string lname(name);
        for (char& c : lname) c = lower(c);
        q.headers.emplace_back(std::move(lname), std::string(value));
    }

    size_t hosts = 0;
    // Nothing here reads or skips a body, so its bytes would be taken for the next request. Any
    // transfer coding and any non-zero length are therefore refused, while "Content-Length: 0"
    // passes. Every repeated field is checked, not just the first.
    for (const auto& [k, v] : q.headers) {
        if (k == "host") ++hosts;
        if (k == "transfer-encoding") return error(400, "request bodies are not accepted");
        if (k == "content-length") {
            if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
                return error(400, "malformed content length");
            if (v.find_first_not_of('0') != std::string::npos) return error(413, "request bodies are not accepted");
        }
    }
    if (hosts > 1 || (hosts == 0 && q.version == "HTTP/1.1")) return error(400, "expected one Host header");
    // HTTP/1.1 connections stay open unless told otherwise; HTTP/1.0 ones close unless they ask to
    // stay.
    q.keep_alive = q.version == "HTTP/1.1" ? !q.has_token("connection", "close")
                                           : q.has_token("connection", "keep-alive");
    r.status = ParseResult::Done;
    // The blank line counts as part of the head, so a pipelined request starts right after it.
    r.consumed = end + 4;
    return r;
}

const char* status_text(int status) {
    switch (status) {
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 421: return "Misdirected Request";
        case 426: return "Upgrade Required";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Content-Length gives the body's size even when head_only leaves the body out. `extra_headers` is
// inserted as it is, so it must be empty or consist of whole lines, each ending in CR LF.
std::string response(int status, std::string_view content_type, std::string_view body, bool head_only,
                     bool keep_alive, std::string_view extra_headers) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + status_text(status) + "\r\n";
    if (!content_type.empty()) {
        out += "Content-Type: ";
        out += content_type;
        out += "\r\n";
    }
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += extra_headers;
    out += "\r\n";
    if (!head_only) out += body;
    return out;
}

// --- WebSocket

std::string sha1(std::string_view data) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string msg(data);
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    // Pads to 56 bytes past a block boundary, so that the 8 length bytes complete the last block.
    // The handshake's 60 bytes (key 24, suffix 36) grow to 61, then 120, then 128: two blocks.
    msg += '\x80';
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>(bits >> (8 * i));
    for (size_t off = 0; off < msg.size(); off += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Reading through unsigned char keeps bytes from 0x80 up from being sign-extended into
            // the bits above them.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + off + 4 * i);
            w[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        }
        for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const uint32_t t = rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        }
        // Each block's result is added to the running state, so blocks must be processed in order.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::string out;
    // The result is 20 raw bytes, not hex text, and may contain zeros.
    for (uint32_t v : h)
        for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    return out;
}

std::string base64(std::string_view data) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(data[i])) << 16) | (uint32_t(uint8_t(data[i + 1])) << 8) |
                           uint8_t(data[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One or two bytes are left over, and '=' fills the group to 4 characters. The 20-byte hash
    // makes six full groups and leaves 2 bytes: 28 characters ending in one '='.
    if (i < data.size()) {
        uint32_t v = uint32_t(uint8_t(data[i])) << 16;
        if (i + 1 < data.size()) v |= uint32_t(uint8_t(data[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool ws_key_valid(std::string_view key) {
    // 16 bytes: 22 characters of the alphabet, the last holding 4 bits, then "==".
    if (key.size() != 24 || key.substr(22) != "==") return false;
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < 22; ++i) {
        const char* p = std::strchr(kAlphabet, key[i]);
        // strchr also finds the string's terminator when asked for a zero byte, so the second test
        // refuses that.
        if (!p || !*p) return false;
        // 22 characters carry 132 bits for 128 bits of key, so the last 4 must be zero. That
        // leaves A, Q, g or w as the last character.
        if (i == 21 && ((p - kAlphabet) & 15) != 0) return false;
    }
    return true;
}

// The suffix is the fixed one of the WebSocket protocol. The key is hashed as the text received,
// not decoded first.
std::string ws_accept(std::string_view key) {
    std::string k(key);
    k += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    return base64(sha1(k));
}

// Each rule is checked as soon as its bytes are there, so most bad frames fail on their first two
// bytes. Too few bytes return the untouched result.
WsParse parse_ws_frame(std::string_view buf, size_t max_payload) {
    WsParse r;
    auto fail = [&r](uint16_t code, const char* why) {
        r.status = WsParse::Error;
        r.close_code = code;
        r.reason = why;
        return r;
    };
    if (buf.size() < 2) return r;
    const auto b0 = static_cast<uint8_t>(buf[0]), b1 = static_cast<uint8_t>(buf[1]);
    const bool fin = b0 & 0x80;
    const uint8_t opcode = b0 & 0x0F;
    if (b0 & 0x70) return fail(1002, "reserved bits set");
    if (!(b1 & 0x80)) return fail(1002, "client frames must be masked");
    const bool control = opcode & 0x8;
    if (opcode != WS_TEXT && opcode != WS_BINARY && opcode != WS_CLOSE && opcode != WS_PING && opcode != WS_PONG)
        return fail(opcode == 0 ? 1003 : 1002, opcode == 0 ? "fragmented messages are not accepted" : "unknown opcode");
    if (!fin) return fail(control ? 1002 : 1003, "fragmented messages are not accepted");
    uint64_t len = b1 & 0x7F;
    size_t pos = 2;
    // 126 and 127 are markers for a 2-byte or 8-byte length that follows, high byte first. A
    // 512-byte message has 126, then 2 and 0.
    if (len == 126) {
        if (buf.size() < 4) return r;
        len = (uint64_t(uint8_t(buf[2])) << 8) | uint8_t(buf[3]);
        pos = 4;
    } else if (len == 127) {
        if (buf.size() < 10) return r;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | uint8_t(buf[2 + i]);
        pos = 10;
    }
    if (control && len > 125) return fail(1002, "control frame too long");
    // Must come before the wait for the payload: an oversized message is refused from its header
    // alone, and the sum in the next check cannot overflow.
    if (len > max_payload) return fail(1009, "message too big");
    if (buf.size() < pos + 4 + len) return r;
    const char* mask = buf.data() + pos;
    pos += 4;
    r.payload.assign(buf.data() + pos, static_cast<size_t>(len));
    // The 4 mask bytes repeat over the payload, and the same XOR that masked it restores it.
    for (size_t i = 0; i < r.payload.size(); ++i) r.payload[i] = static_cast<char>(r.payload[i] ^ mask[i & 3]);
    r.status = WsParse::Frame;
    r.opcode = opcode;
    // Counts header, mask and payload: a 5-byte text takes 2 + 4 + 5 = 11 bytes.
    r.consumed = pos + static_cast<size_t>(len);
    return r;
}

// Always a single final frame with the mask bit clear, since a server sends its frames unmasked.
std::string ws_frame(uint8_t opcode, std::string_view payload) {
    std::string out;
    out += static_cast<char>(0x80 | (opcode & 0x0F));
    const uint64_t n = payload.size();
    // Uses the shortest length form that fits: the header is 2 bytes up to 125, 4 up to 65535 and
    // 10 beyond.
    if (n < 126) {
        out += static_cast<char>(n);
    } else if (n <= 0xFFFF) {
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else {
        out += static_cast<char>(127);
        for (int i = 7; i >= 0; --i) out += static_cast<char>(n >> (8 * i));
    }
    out += payload;
    return out;
}

std::string ws_close_frame(uint16_t code, std::string_view reason) {
    std::string p;
    p += static_cast<char>(code >> 8);
    p += static_cast<char>(code);
    // Control frames may carry at most 125 bytes. The cut keeps code and reason within 122, though
    // it counts bytes and could split a multi-byte character.
    p += reason.substr(0, 120);
    return ws_frame(WS_CLOSE, p);
}

}  // namespace web
