// The simulated network: late by its delay and jitter, losing, bursting, reordering and
// doubling about as often as it is told, the same way every time from the same seed, and
// its written form read back or refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_sim.h"

namespace {

// Times are milliseconds on the simulated clock, and the index is the message's place in sending
// order.
struct Arrival {
    uint32_t sentMs, atMs;
    uint32_t index;
};

// `count` numbered messages from endpoint 0 to 1, one every 2 ms; what arrived, in order.
std::vector<Arrival> carry(const net::NetSimConfig& c, uint32_t count) {
    net::NetSim sim(c);
    // The ids returned here are ignored: the send and receive below count on the two endpoints
    // being 0 and 1 in the order they are added.
    sim.addEndpoint();
    sim.addEndpoint();
    std::vector<Arrival> out;
    // The clock runs 40 seconds past the sending, so that late messages still arrive. With 20000
    // messages the last leaves at 39998 and the loop ends after 79999; a shorter tail could count
    // a late message as lost.
    for (uint32_t now = 0; now < count * 2 + 40000; ++now) {
        if (now % 2 == 0 && now / 2 < count) {
            const uint32_t i = now / 2;
            // The index travels in three bytes, low byte first, so a count must stay within 2^24.
            const uint8_t bytes[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0};
            sim.send(0, 1, bytes, 4, now);
        }
        int from = -1;
        std::vector<uint8_t> m;
        // Receiving is tried at every millisecond, after that millisecond's send, so the time
        // noted is the first at which the message could be had.
        while (sim.receive(1, now, from, m)) {
            EXPECT_EQ(from, 0);
            const uint32_t i = m[0] | uint32_t(m[1]) << 8 | uint32_t(m[2]) << 16;
            // Message i was sent at 2 * i, so the sending time need not travel with it.
            out.push_back({i * 2, now, i});
        }
    }
    EXPECT_EQ(sim.inFlight(), 0u);
    return out;
}

net::NetSimConfig parsed(const std::string& spec) {
    net::NetSimConfig c;
    std::string error;
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(net::parseNetSimSpec(spec, c, error)) << spec << ": " << error;
    return c;
}

TEST(NetSim, CarriesMessagesAsLateAndAsOftenAsItIsTold) {
    constexpr uint32_t N = 20000;
    const struct {
        const char* spec;
        double lostShare, doubledShare;  // expected shares of the messages sent
        uint32_t earliest, latest;       // delay bounds of every arrival
        bool reorders;
    } cases[] = {
        {"delay=50", 0, 0, 50, 50, false},
        {"delay=50,jitter=20", 0, 0, 30, 70, true},
        {"delay=10,loss=10", 0.10, 0, 10, 10, false},
        {"delay=10,loss=2,burst=100:9", 0.02 * 6, 0, 10, 10,
         false},  // each loss takes 1 + 0..8 more
        {"delay=10,dup=5", 0, 0.05, 10, 10, false},
        {"delay=10,reorder=5", 0, 0, 10, 21, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const std::vector<Arrival> got = carry(parsed(c.spec), N);
        std::vector<int> seen(N, 0);
        bool outOfOrder = false;
        for (size_t k = 0; k < got.size(); ++k) {
            seen[got[k].index] += 1;
            EXPECT_GE(got[k].atMs - got[k].sentMs, c.earliest);
            EXPECT_LE(got[k].atMs - got[k].sentMs, c.latest);
            // A doubled message repeats its index, and the strict comparison does not count that
            // as out of order.
            if (k > 0 && got[k].index < got[k - 1].index) outOfOrder = true;
        }
        int lost = 0, doubled = 0;
        for (int n : seen) lost += n == 0, doubled += n == 2;
        // The allowance is 0.01 plus a fifth of the expected share: with loss=10, anything from
        // 0.07 to 0.13 passes, and with no loss expected up to 0.01.
        EXPECT_NEAR(lost / double(N), c.lostShare, 0.01 + c.lostShare * 0.2);
        EXPECT_NEAR(doubled / double(N), c.doubledShare, 0.01);
        EXPECT_EQ(outOfOrder, c.reorders);
    }
}

TEST(NetSim, LossesInBurstsComeInRuns) {
    const std::vector<Arrival> got = carry(parsed("loss=1,burst=100:9,seed=3"), 20000);
    // A gap in the numbers is a run of losses: most runs are longer than one message.
    int runs = 0, longRuns = 0;
    for (size_t k = 1; k < got.size(); ++k) {
        // The messages missing between two neighbours: 10 followed by 14 gives 3. The subtraction
        // is unsigned, so it needs rising indices; the spec therefore asks for no jitter,
        // reordering or doubling.
        const uint32_t gap = got[k].index - got[k - 1].index - 1;
        if (gap == 0) continue;
        runs += 1;
        longRuns += gap > 1;
    }
    EXPECT_GT(runs, 50);
    // More than 70 per cent of the runs, in whole numbers. The check above keeps this from being
    // judged on a handful of runs.
    EXPECT_GT(longRuns * 10, runs * 7);
}

TEST(NetSim, TheSameSeedCarriesTheSameWay) {
    const auto times = [](const char* spec) {
        std::vector<uint32_t> t;
        // Index and arrival time packed into one number. For 3000 messages the time stays below
        // 46000, so it never spills into the index, and the largest sum, under 300 million, fits
        // 32 bits.
        for (const Arrival& a : carry(parsed(spec), 3000)) t.push_back(a.index * 100000 + a.atMs);
        return t;
    };
    const char* spec = "delay=40,jitter=30,loss=5,burst=20:3,reorder=3,dup=2,seed=17";
    EXPECT_EQ(times(spec), times(spec));
    EXPECT_NE(times(spec), times("delay=40,jitter=30,loss=5,burst=20:3,reorder=3,dup=2,seed=18"));
}

TEST(NetSim, AHubLinkCarriesOnlyTheHubsMessagesToItsGame) {
    net::NetSim sim(parsed("delay=20"));
    const int hub = sim.addEndpoint(), game = sim.addEndpoint(), other = sim.addEndpoint();
    std::unique_ptr<net::HubLink> link = sim.link(game, hub);
    // Sending through the link takes no time of its own: the message counts as sent at the last
    // service, here 100, and so is due at 120.
    link->service(100);
    const uint8_t hello[3] = {1, 2, 3};
    ASSERT_TRUE(link->send(hello, 3));
    std::vector<uint8_t> big(net::MaxMessageBytes + 1);
    EXPECT_FALSE(link->send(big.data(), big.size()));
    int from = -1;
    std::vector<uint8_t> m;
    EXPECT_FALSE(sim.receive(hub, 119, from, m));
    ASSERT_TRUE(sim.receive(hub, 120, from, m));
    EXPECT_EQ(from, game);
    EXPECT_EQ(m, std::vector<uint8_t>(hello, hello + 3));

    sim.send(other, game, hello, 3, 130);  // not the hub: the game never sees it
    // Two bytes where the other endpoint sent three, so the size checked below tells whose message
    // came through.
    sim.send(hub, game, hello, 2, 130);
    link->service(149);
    EXPECT_FALSE(link->receive(m));
    // Both messages would be due by now, so the single one received shows that the other was kept
    // out, not merely late.
    link->service(150);
    ASSERT_TRUE(link->receive(m));
    EXPECT_EQ(m.size(), 2u);
    EXPECT_FALSE(link->receive(m));
}

TEST(NetSim, ItsWrittenFormIsReadOrRefusedWithTheReason) {
    const net::NetSimConfig c =
        parsed("delay=50,jitter=10,loss=2.5,burst=10:4,reorder=1,dup=0.125,seed=7");
    EXPECT_EQ(c.delayMs, 50u);
    EXPECT_EQ(c.jitterMs, 10u);
    // Shares are kept in thousandths of a per cent: 2.5 becomes 2500 and 0.125 becomes 125. A
    // fourth decimal, as in 2.0001 below, cannot be held and is refused.
    EXPECT_EQ(c.loss, 2500u);
    EXPECT_EQ(c.burst, 10000u);
    EXPECT_EQ(c.burstLength, 4u);
    EXPECT_EQ(c.reorder, 1000u);
    EXPECT_EQ(c.duplicate, 125u);
    EXPECT_EQ(c.seed, 7u);
    // An empty spec is accepted and sets no delay.
    EXPECT_EQ(parsed("").delayMs, 0u);
    const struct {
        const char* spec;
        const char* says;
    } bad[] = {
        {"delay", "is not KEY=VALUE"}, {"speed=3", "unknown key \"speed\""},
        {"loss=101", "a per cent"},    {"loss=2.0001", "a per cent"},
        {"loss=-1", "a per cent"},     {"delay=20000", "milliseconds"},
        {"burst=10", "PERCENT:COUNT"}, {"seed=x", "a number"},
    };
    for (const auto& b : bad) {
        net::NetSimConfig out;
        std::string error;
        EXPECT_FALSE(net::parseNetSimSpec(b.spec, out, error)) << b.spec;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.spec << ": " << error;
    }
}

}  // namespace
