// The wire formats of the live cockpit server: HTTP/1.1 requests (parsed
// with hard limits, since they come from the network), responses, and the
// WebSocket handshake and frames. No sockets here: callers hand in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

struct Request {
    std::string method;   // "GET"
    std::string target;   // as sent: "/state?x"
    std::string path;     // the target up to '?'
    std::string version;  // "HTTP/1.1" or "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    bool keep_alive = true;

    // How many times a header is given.
    size_t count(std::string_view lower_name) const;
    // The value of a header, or null when absent.
    const std::string* header(std::string_view lower_name) const;
    // Whether a comma-separated header holds `token` (case-insensitive).
    bool has_token(std::string_view lower_name, std::string_view token) const;
};

struct Limits {
    size_t max_head = 8192;    // request line and headers
    size_t max_target = 1024;
    size_t max_headers = 64;
};

struct ParseResult {
    enum Status { Incomplete, Done, Error } status = Incomplete;
    size_t consumed = 0;  // bytes of the request, when Done
    int error = 0;        // HTTP status for the answer, when Error
    std::string reason;   // what was wrong, for the answer's body
    Request request;
};

// Parses the request at the start of `buf`. Requests may not carry a body.
ParseResult parse_request(std::string_view buf, const Limits& limits = {});

const char* status_text(int status);

// A whole response. `head_only` leaves the body out (HEAD) but keeps its length.
std::string response(int status, std::string_view content_type, std::string_view body, bool head_only,
                     bool keep_alive, std::string_view extra_headers = {});

// --- WebSocket

// Whether a Sec-WebSocket-Key is the base64 form of 16 bytes.
bool ws_key_valid(std::string_view key);
// The Sec-WebSocket-Accept answer to a key.
std::string ws_accept(std::string_view key);

enum WsOpcode : uint8_t { WS_TEXT = 1, WS_BINARY = 2, WS_CLOSE = 8, WS_PING = 9, WS_PONG = 10 };

struct WsParse {
    enum Status { Incomplete, Frame, Error } status = Incomplete;
    size_t consumed = 0;
    uint8_t opcode = 0;
    std::string payload;  // unmasked
    uint16_t close_code = 0;  // for Error: the close code to send
    std::string reason;
};

// Parses one client frame at the start of `buf`: it must be masked and
// unfragmented, with no reserved bits, and at most `max_payload` bytes.
WsParse parse_ws_frame(std::string_view buf, size_t max_payload);

// A server frame (unmasked, final).
std::string ws_frame(uint8_t opcode, std::string_view payload);
std::string ws_close_frame(uint16_t code, std::string_view reason);

// Exposed for tests.
std::string sha1(std::string_view data);  // 20 raw bytes
std::string base64(std::string_view data);

}  // namespace web
