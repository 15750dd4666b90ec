#pragma once
// A link that can be made to drop, as a real one does when the network goes: from then on
// it is closed, sends and hears nothing, and the link under it is let go (a socket closed).
// The simulated room and the headless game's tests pull games out of their rooms with it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/hub_link.h"

namespace net {

class DroppableLink : public HubLink {
public:
    explicit DroppableLink(std::unique_ptr<HubLink> inner) : inner_(std::move(inner)) {}
    void drop() { inner_.reset(); }
    bool dropped() const { return inner_ == nullptr; }

    bool send(const uint8_t* data, std::size_t size) override {
        return inner_ && inner_->send(data, size);
    }
    bool receive(std::vector<uint8_t>& message) override {
        return inner_ && inner_->receive(message);
    }
    void service(uint32_t nowMs) override {
        if (inner_) inner_->service(nowMs);
    }
    State state() const override { return inner_ ? inner_->state() : State::Closed; }
    std::string problem() const override {
        return inner_ ? inner_->problem() : "the link to the hub dropped";
    }

private:
    std::unique_ptr<HubLink> inner_;
};

}  // namespace net
