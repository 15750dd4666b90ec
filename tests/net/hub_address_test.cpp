// Where a hub is, as a player or a script writes it.
#include "net/hub_address.h"

#include <gtest/gtest.h>

#include <vector>

namespace net {
namespace {

TEST(HubAddress, ReadsHostAndPortOrTheirDefaults) {
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    };
    const std::vector<Case> cases = {
        {"10.0.0.5:7000", "10.0.0.5", 7000},
        {"hub.example.org", "hub.example.org", DefaultHubPort},
        {":0", "127.0.0.1", 0},
        {"0.0.0.0:65535", "0.0.0.0", 65535},
    };
    for (const Case& c : cases) {
        HubAddress a;
        ASSERT_TRUE(parseHubAddress(c.text, a)) << c.text;
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
    // 65536 is one past what uint16_t holds and would wrap to 0 if merely cast. A colon with no
    // digits after it is refused, not given the default port.
    for (const char* bad : {"", "host:", "host:65536", "host:12a", "host:-1", "ho st:1",
                            "a;rm -rf:1", "host:123456"}) {
        HubAddress a;
        EXPECT_FALSE(parseHubAddress(bad, a)) << bad;
    }
    EXPECT_EQ(formatHubAddress({"hub", 99}), "hub:99");
}

}  // namespace
}  // namespace net
