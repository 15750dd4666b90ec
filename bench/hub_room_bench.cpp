// The hub's rooms under load: many rooms of four games, each game sending its frame's input
// (and acknowledging the others') every 40 ms, the hub stamping, logging and relaying them.
// A frame's time here, times 25, is the share of one core the hub's rooms need for them
// (the sockets come on top).
#include <benchmark/benchmark.h>

#include <vector>

#include "net/hub_room.h"
#include "net/protocol.h"

namespace {

// Passes a message through its encoded form, so the hub decodes it as it would one from a
// connection.
void feed(net::HubRooms& hub, net::ConnectionId id, const net::Message& m, uint32_t now) {
    const std::vector<uint8_t> bytes = net::encodeMessage(m);
    hub.receive(id, bytes.data(), bytes.size(), now);
}

// Sets up the rooms outside the timing, then measures one frame of all their games per iteration.
void HubRoomsFrame(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    // The generator holds seed by reference, so seed is declared before the hub and outlives it.
    // Starting from 1, it yields the same bytes in each run.
    net::HubRooms hub(
        [&seed](uint8_t* out, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                // splitmix64
                uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
                z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
                z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
                out[i] = static_cast<uint8_t>(z ^ (z >> 31));
            }
        },
        net::HubLimits{});
    uint32_t now = 1;
    std::vector<net::ConnectionId> games;
    net::ConnectionId next = 1;
    for (int r = 0; r < rooms; ++r) {
        net::Hello host;
        host.simulationVersion = 1;
        host.role = net::Hello::Host;
        host.names = {"HOST"};
        const net::ConnectionId hostId = next++;
        hub.connectionOpened(hostId, now);
        feed(hub, hostId, host, now);
        net::Room room;
        // The joining games need the room code, and it is found only in the hub's reply to the
        // host, so the outbox is searched before it is cleared.
        for (const net::Outgoing& o : hub.outbox()) {
            net::Message m;
            if (o.to == hostId && net::decodeMessage(o.bytes, m) &&
                std::holds_alternative<net::Room>(m))
                room = std::get<net::Room>(m);
        }
        hub.outbox().clear();
        games.push_back(hostId);
        for (int g = 0; g < 3; ++g) {
            // Copying the host's greeting gives the joiners the same simulation version.
            net::Hello join = host;
            join.role = net::Hello::Join;
            join.roomCode = room.roomCode;
            const net::ConnectionId id = next++;
            hub.connectionOpened(id, now);
            feed(hub, id, join, now);
            games.push_back(id);
        }
        // Clearing the outbox after the start keeps set-up messages out of the count in sent.
        feed(hub, hostId, net::Start{}, now);
        hub.outbox().clear();
    }
    if (hub.roomCount() != static_cast<std::size_t>(rooms)) state.SkipWithError("rooms not opened");

    uint32_t frame = 0;
    std::size_t sent = 0;
    std::vector<std::vector<uint8_t>> inputs(games.size());
    for (auto _ : state) {
        for (std::size_t g = 0; g < games.size(); ++g) {
            net::Inputs in;
            in.firstFrame = frame;
            // The sum wraps to a byte: frame 40 and game 3 give 283, stored as 27.
            in.frames = {{static_cast<uint8_t>(frame * 7 + g), 0}};
            for (uint32_t& h : in.have) h = frame;
            inputs[g] = net::encodeMessage(in);
        }
        for (std::size_t g = 0; g < games.size(); ++g)
            hub.receive(games[g], inputs[g].data(), inputs[g].size(), now);
        now += 40;
        hub.tick(now);
        sent += hub.outbox().size();
        // Must follow the count, or the next frame would count these messages again.
        hub.outbox().clear();
        hub.takeDropped();
        // A match's log runs out after twenty minutes: start the next one.
        if (++frame == 25 * 60 * 20 - 1) {
            state.PauseTiming();
            // The new match numbers its frames from 0 again, so the inputs must too.
            frame = 0;
            // Each room added four entries with its host first, so steps of 4 reach just the
            // hosts: 0, 4, 8 and so on.
            for (std::size_t g = 0; g < games.size(); g += 4)
                feed(hub, games[g], net::Start{}, now);
            hub.outbox().clear();
            state.ResumeTiming();
        }
    }
    state.counters["messages_out_per_frame"] =
        benchmark::Counter(double(sent) / double(state.iterations()));
}
// The arguments are rooms, so these runs have 400 and 2000 games.
BENCHMARK(HubRoomsFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
