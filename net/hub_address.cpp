/*
 * Splits text at its last colon into host and port, and joins them again; parsing fills a local
 * copy, so refused text leaves the caller's address unchanged.
 */
#include "net/hub_address.h"

namespace net {

bool parseHubAddress(const std::string& text, HubAddress& out) {
    HubAddress a;
    const std::size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        // Five digits cannot overflow the sum: 99999 fits, then fails the range check.
        if (port.empty() || port.size() > 5) return false;
        unsigned value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + unsigned(c - '0');
        }
        if (value > 65535) return false;
        a.port = static_cast<uint16_t>(value);
    }
    if (host.size() > 253) return false;
    for (char c : host) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-') return false;
    }
    if (!host.empty()) a.host = host;
    if (colon == std::string::npos && host.empty()) return false;
    out = a;
    return true;
}

std::string formatHubAddress(const HubAddress& address) {
    return address.host + ":" + std::to_string(address.port);
}

}  // namespace net
