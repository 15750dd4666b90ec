#pragma once
// The desktop game's connections to a hub: UDP through ENet (the usual one) and WebSocket
// through libwebsockets (where UDP does not get through). Both start connecting at once and
// never block afterwards: the game calls service() once a frame.
#include <memory>

#include "net/hub_address.h"
#include "net/hub_link.h"

namespace platform_net {

std::unique_ptr<net::HubLink> openUdpHubLink(const net::HubAddress& hub);
std::unique_ptr<net::HubLink> openWebSocketHubLink(const net::HubAddress& hub);

}  // namespace platform_net
