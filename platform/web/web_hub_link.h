#pragma once
// The browser's link to the hub: the page's WebSocket (platform/web/web_backend.js,
// createHubLink) carrying whole binary messages.
#include <string>

#include "net/hub_link.h"

namespace platform {

class WebHubLink : public net::HubLink {
public:
    // `address`: ws://… or wss://… as it is, or HOST[:PORT] reached as the page was.
    explicit WebHubLink(const std::string& address);
    ~WebHubLink() override;
    WebHubLink(const WebHubLink&) = delete;
    WebHubLink& operator=(const WebHubLink&) = delete;

    bool send(const uint8_t* data, std::size_t size) override;
    bool receive(std::vector<uint8_t>& message) override;
    // The page's socket works by itself, between the frames.
    void service(uint32_t) override {}
    State state() const override;
    std::string problem() const override;

private:
    int id_;
};

}  // namespace platform
