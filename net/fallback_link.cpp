/*
 * Passes calls to one current link and swaps that link at most once, inside service(). The swap
 * happens only if the first link is down and service() never saw it open, so the second way is
 * tried only while service() keeps being called.
 */
#include "net/fallback_link.h"

#include <utility>

namespace net {

FallbackHubLink::FallbackHubLink(Maker first, Maker second)
    : second_(std::move(second)), link_(first ? first() : nullptr) {}

bool FallbackHubLink::send(const uint8_t* data, std::size_t size) {
    return link_ && link_->send(data, size);
}

bool FallbackHubLink::receive(std::vector<uint8_t>& message) {
    return link_ && link_->receive(message);
}

void FallbackHubLink::service(uint32_t nowMs) {
    if (link_) link_->service(nowMs);
    // Stays set once the link has opened, so one that closes later is kept and not replaced.
    if (link_ && link_->state() == State::Open) opened_ = true;
    const bool down = !link_ || link_->state() == State::Closed;
    if (down && !opened_ && !onSecond_ && second_) {
        // Read before the assignment below destroys the first link and its reason with it.
        if (link_) firstProblem_ = link_->problem();
        onSecond_ = true;
        link_ = second_();
        if (link_) link_->service(nowMs);
    }
}

HubLink::State FallbackHubLink::state() const {
    if (!link_) return State::Closed;
    const State s = link_->state();
    // Before the second way is tried, a first that failed still counts as connecting.
    if (s == State::Closed && !opened_ && !onSecond_ && second_) return State::Connecting;
    return s;
}

std::string FallbackHubLink::problem() const {
    std::string second = link_ ? link_->problem() : "no connection to the hub could be made";
    if (onSecond_ && !firstProblem_.empty() && !opened_ && state() == State::Closed)
        return firstProblem_ + "; " + second;
    return second;
}

}  // namespace net
