/*
 * Picks the answer to one parsed request by a chain of checks in which the first match returns.
 * The Host and method checks come first, so they cover every path below them; then come the
 * WebSocket handshake, the test pictures, the state and finally the assets, with 404 for what is
 * left. Nothing is kept between requests: what varies comes in through the RouteContext, and the
 * caller learns from `upgrade` that the connection changes protocol.
 */
#include "app/web_routes.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "app/web_assets.h"
#include "module/gauges.h"

namespace web {
namespace {

constexpr size_t kMaxPages = 16;  // live page connections

// A TCP port as a Host header states it: 1 to 65535.
bool valid_port(std::string_view port) {
    // Digits only and at most five of them, so std::stoi below can neither throw nor overflow:
    // "99999" still converts and then fails the range check.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int n = std::stoi(std::string(port));
    return n >= 1 && n <= 65535;
}

}  // namespace

Routed route(const Request& q, const RouteContext& ctx) {
    Routed r;
    const bool head = q.method == "HEAD";
    auto plain = [&](int status, const std::string& text, std::string_view extra = {}) {
        r.response = response(status, "text/plain; charset=utf-8", text + "\n", head, q.keep_alive, extra);
        return r;
    };
    const std::string* host = q.header("host");
    if (ctx.loopback && host && !loopback_host(*host))
        return plain(421, "this server answers only to its loopback address");
    if (q.method != "GET" && q.method != "HEAD") return plain(405, "only GET and HEAD", "Allow: GET, HEAD\r\n");

    if (q.path == "/ws") {
        if (head) return plain(405, "the live connection needs GET", "Allow: GET\r\n");
        if (!q.has_token("upgrade", "websocket") || !q.has_token("connection", "upgrade"))
            return plain(426, "expected a WebSocket upgrade", "Upgrade: websocket\r\n");
        const std::string* version = q.header("sec-websocket-version");
        if (!version || *version != "13")
            return plain(426, "expected WebSocket version 13", "Sec-WebSocket-Version: 13\r\n");
        const std::string* key = q.header("sec-websocket-key");
        if (q.count("sec-websocket-key") > 1) return plain(400, "more than one Sec-WebSocket-Key");
        if (!key || !ws_key_valid(*key)) return plain(400, "malformed Sec-WebSocket-Key");
        // Browsers send Origin: only this server's own page may drive the cockpit.
        if (const std::string* origin = q.header("origin"); origin && (!host || *origin != "http://" + *host))
            return plain(403, "the live connection is for this server's own page");
        // Tested after the handshake checks, so a malformed request gets its own error even when
        // the server is full. With 15 pages open one more gets in, with 16 it is refused.
        if (ctx.pages >= kMaxPages) return plain(503, "too many pages open");
        r.response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Accept: " + ws_accept(*key) + "\r\n\r\n";
        r.upgrade = true;
        return r;
    }
    // Without the callback these paths fall through to the asset lookup like any unknown path.
    if (constexpr std::string_view prefix = "/test/picture/"; ctx.test_picture && q.path.rfind(prefix, 0) == 0) {
        const std::string n = q.path.substr(prefix.size());
        std::string body, headers;
        // The tests run left to right, so std::stoul sees one to three digits and cannot throw;
        // "007" asks for placement 7.
        if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos ||
            !ctx.test_picture(std::stoul(n), body, headers))
            return plain(404, "no such placement");
        r.response = response(200, "application/octet-stream", body, head, q.keep_alive,
                              "Cache-Control: no-store\r\n" + headers);
        return r;
    }
    if (q.path == "/state") {
        r.response = response(200, "application/json", ctx.state(), head, q.keep_alive, "Cache-Control: no-store\r\n");
        return r;
    }
    // Every page is the one page, which reads its address: "/" the whole
    // panel, "/d/PFD" one gauge, "/p/NAME" a page of the layout file.
    const bool named = ctx.named_pages && q.path.substr(0, 3) == "/p/" && ctx.named_pages->count(q.path.substr(3));
    const bool page = q.path == "/" || is_page_path(q.path) || named;
    // All page addresses share the asset stored under "/", while any other path must match an
    // asset itself.
    if (const Asset* a = find_asset(page ? "/" : q.path)) {
        std::string extra = "Cache-Control: no-cache\r\n";
        if (page)
            extra += "Content-Security-Policy: default-src 'self'; img-src 'self' data: blob:; "
                     "connect-src 'self' ws: wss:; media-src 'self' blob:\r\n";
        r.response = response(200, a->type, a->body, head, q.keep_alive, extra);
        return r;
    }
    return plain(404, "not found");
}

bool is_page_path(std::string_view path) {
    if (path.substr(0, 3) != "/d/") return false;
    const std::string_view name = path.substr(3);
    for (int g = 0; g < module::GAUGE_COUNT; ++g)
        if (name == module::kGaugeInfo[g].name) return true;
    return false;
}

// Takes a name or address with an optional port. An IPv6 address has to be in brackets: a bare
// "::1" is cut at its first colon and fails because ":1" is no port.
bool loopback_host(std::string_view h) {
    std::string_view name = h;
    if (!name.empty() && name.front() == '[') {
        const size_t close = name.find(']');
        if (close == std::string_view::npos) return false;
        // For "[::1]:8080" the bracket closes at index 4, which leaves ":8080" as the rest and
        // "::1" as the name. Anything after the bracket other than a colon and a valid port is
        // refused.
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !valid_port(rest.substr(1)))) return false;
        name = name.substr(1, close - 1);
        return name == "::1";
    }
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (!valid_port(name.substr(colon + 1))) return false;
        name = name.substr(0, colon);
    }
    if (name == "localhost") return true;
    in_addr a{};
    const std::string text(name);
    return inet_pton(AF_INET, text.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace web
