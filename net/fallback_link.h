#pragma once
// A connection to the hub that tries one way first and another when the first never got
// through: the desktop game tries UDP, and where UDP cannot reach the hub (a network that
// lets only TCP out) the hub's WebSocket. A link that was open once and then closed is not
// replaced: the room was on it, and its loss is the player's to hear of.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/hub_link.h"

namespace net {

class FallbackHubLink : public HubLink {
public:
    using Maker = std::function<std::unique_ptr<HubLink>()>;
    FallbackHubLink(Maker first, Maker second);

    bool send(const uint8_t* data, std::size_t size) override;
    bool receive(std::vector<uint8_t>& message) override;
    void service(uint32_t nowMs) override;
    State state() const override;
    std::string problem() const override;
    // Whether the second way is the one in use.
    bool onSecond() const { return onSecond_; }

private:
    Maker second_;
    std::unique_ptr<HubLink> link_;
    bool opened_ = false, onSecond_ = false;
    std::string firstProblem_;
};

}  // namespace net
