// The desktop's connection to the hub: UDP first, the hub's WebSocket when UDP never got
// through; a link that was open once is not replaced when it closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/fallback_link.h"

namespace {

using net::HubLink;

// A link whose state the test sets; it keeps what is sent on it.
struct FakeLink : HubLink {
    State now = State::Connecting;
    std::string why;
    std::vector<std::vector<uint8_t>> sent, incoming;
    // Refuses only once Closed; a send while still Connecting is accepted and kept.
    bool send(const uint8_t* data, std::size_t size) override {
        if (now == State::Closed) return false;
        sent.emplace_back(data, data + size);
        return true;
    }
    bool receive(std::vector<uint8_t>& message) override {
        if (incoming.empty()) return false;
        message = incoming.front();
        incoming.erase(incoming.begin());
        return true;
    }
    void service(uint32_t) override {}
    State state() const override { return now; }
    std::string problem() const override { return why; }
};

// Makes both ways on demand and keeps raw pointers to links that the FallbackHubLink owns. first
// is set as soon as the fixture is built, as tests use it before any service call; second stays
// null until the fallback asks for it. The factories hold `this`, so a Fixture must not be moved.
struct Fixture {
    FakeLink* first = nullptr;
    FakeLink* second = nullptr;
    int secondsMade = 0;
    std::unique_ptr<net::FallbackHubLink> link;
    Fixture() {
        link = std::make_unique<net::FallbackHubLink>(
            [this] {
                auto l = std::make_unique<FakeLink>();
                first = l.get();
                return l;
            },
            [this] {
                auto l = std::make_unique<FakeLink>();
                second = l.get();
                secondsMade += 1;
                return l;
            });
    }
};

TEST(FallbackLink, FirstThatNeverOpensGivesWayToTheSecond) {
    Fixture f;
    f.link->service(0);
    EXPECT_EQ(f.link->state(), HubLink::State::Connecting);
    f.first->now = HubLink::State::Closed;
    f.first->why = "the hub at 10.0.0.5:7777 did not answer";
    // Closed on the first way: still connecting, now on the second.
    EXPECT_EQ(f.link->state(), HubLink::State::Connecting);
    // The second link has to exist after this call; the fatal check on secondsMade keeps the test
    // from going through a null f.second.
    f.link->service(8000);
    ASSERT_EQ(f.secondsMade, 1);
    EXPECT_TRUE(f.link->onSecond());
    f.second->now = HubLink::State::Open;
    EXPECT_EQ(f.link->state(), HubLink::State::Open);
    const uint8_t hello[] = {1, 2, 3};
    EXPECT_TRUE(f.link->send(hello, sizeof hello));
    ASSERT_EQ(f.second->sent.size(), 1u);
    f.second->incoming.push_back({9});
    std::vector<uint8_t> got;
    ASSERT_TRUE(f.link->receive(got));
    EXPECT_EQ(got, std::vector<uint8_t>{9});
}

TEST(FallbackLink, BothWaysFailingSaysWhyOfEach) {
    Fixture f;
    f.first->now = HubLink::State::Closed;
    f.first->why = "udp refused";
    // The first link is already closed here, so this one call must make the second; the next line
    // writes through its pointer.
    f.link->service(0);
    f.second->now = HubLink::State::Closed;
    f.second->why = "tcp refused";
    f.link->service(40);
    EXPECT_EQ(f.secondsMade, 1);  // tried once, not again and again
    EXPECT_EQ(f.link->state(), HubLink::State::Closed);
    // Both reasons are kept, in the order the ways were tried.
    EXPECT_EQ(f.link->problem(), "udp refused; tcp refused");
}

// What counts is whether the first link ever opened, not how it stands now: the same Closed state
// leads to the second way in the tests above and to none here.
TEST(FallbackLink, LinkThatWasOpenIsNotReplacedWhenItCloses) {
    Fixture f;
    f.first->now = HubLink::State::Open;
    // The only call made while the link is Open, so it is here that the fallback can learn that it
    // opened. Without it the close would look like a link that never got through.
    f.link->service(0);
    f.first->now = HubLink::State::Closed;
    f.first->why = "the connection to the hub closed";
    f.link->service(40);
    EXPECT_EQ(f.secondsMade, 0);
    EXPECT_FALSE(f.link->onSecond());
    EXPECT_EQ(f.link->state(), HubLink::State::Closed);
    EXPECT_EQ(f.link->problem(), "the connection to the hub closed");
}

}  // namespace
