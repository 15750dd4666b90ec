/*
 * Passes hub messages between C++ and the page's JavaScript, which does the socket work. The link
 * holds only the id from web_hub_open and hands it to each later call until the destructor closes
 * it. Messages cross as a pointer and a size, so the page reads and fills the caller's memory
 * directly.
 */
#include "platform/web/web_hub_link.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(int, web_hub_open, (const char* address), { return Module.web.hubOpen(UTF8ToString(address)); });
EM_JS(int, web_hub_send, (int id, const uint8_t* data, int size), {
    return Module.web.hubSend(id, data, size) ? 1 : 0;
});
EM_JS(int, web_hub_receive, (int id, uint8_t* data, int capacity), {
    return Module.web.hubReceive(id, data, capacity);
});
EM_JS(int, web_hub_state, (int id), { return Module.web.hubState(id); });
// The caller owns the returned buffer and must free it. The added byte holds the terminating zero,
// which lengthBytesUTF8 leaves out.
EM_JS(char*, web_hub_problem, (int id), {
    var text = Module.web.hubProblem(id);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, web_hub_close, (int id), { Module.web.hubClose(id); });
// clang-format on

namespace platform {

WebHubLink::WebHubLink(const std::string& address) : id_(web_hub_open(address.c_str())) {}

WebHubLink::~WebHubLink() { web_hub_close(id_); }

bool WebHubLink::send(const uint8_t* data, std::size_t size) {
    if (size > net::MaxMessageBytes) return false;
    return web_hub_send(id_, data, static_cast<int>(size)) == 1;
}

bool WebHubLink::receive(std::vector<uint8_t>& message) {
    for (;;) {
        // Back to full size on each pass, giving the page room for the largest message; the result
        // is then cut to the n bytes received.
        message.resize(net::MaxMessageBytes);
        const int n = web_hub_receive(id_, message.data(), static_cast<int>(message.size()));
        if (n == -2) continue;  // too large for any message of the hub's: dropped
        // Zero is not a failure: it yields an empty message and true.
        if (n < 0) {
            message.clear();
            return false;
        }
        message.resize(static_cast<std::size_t>(n));
        return true;
    }
}

net::HubLink::State WebHubLink::state() const {
    switch (web_hub_state(id_)) {
        case 0: return State::Connecting;
        case 1: return State::Open;
        default: return State::Closed;
    }
}

std::string WebHubLink::problem() const {
    char* text = web_hub_problem(id_);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace platform
