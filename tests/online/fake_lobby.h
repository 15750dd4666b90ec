#pragma once
// A room whose every answer the test sets: the phase, the code, the seats, the message. It
// records what the game asks of it. The test keeps the script, which outlives the room the
// game drops when it leaves.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "net/online_lobby.h"
#include "scene/scene_context.h"

struct LobbyScript {
    net::OnlineLobby::Phase phase = net::OnlineLobby::Phase::Connecting;
    std::string code;
    bool host = true;
    std::array<net::SeatView, 4> seats;
    std::string message;
    // What the game did.
    std::vector<OnlineRequest> requests;
    std::vector<ReplaySettings> starts;
    int services = 0;
    int leaves = 0;
};

class FakeLobby : public net::OnlineLobby {
public:
    explicit FakeLobby(LobbyScript& script) : s(script) {}
    Phase phase() const override { return s.phase; }
    std::string roomCode() const override { return s.code; }
    bool isHost() const override { return s.host; }
    std::array<net::SeatView, 4> seats() const override { return s.seats; }
    void startMatch(const ReplaySettings& settings) override { s.starts.push_back(settings); }
    std::string message() const override { return s.message; }
    void service(uint32_t) override { s.services += 1; }
    void leave() override { s.leaves += 1; }

private:
    LobbyScript& s;
};

// Every room `app` goes to is a FakeLobby playing `script`.
inline void useFakeLobbies(GameApp& app, LobbyScript& script) {
    app.setLobbyMaker([&script](const OnlineRequest& request) {
        script.requests.push_back(request);
        return std::make_unique<FakeLobby>(script);
    });
}

inline net::SeatView seat(net::SeatKind kind, const char* name = "") {
    net::SeatView v;
    v.kind = kind;
    v.name = name;
    return v;
}
