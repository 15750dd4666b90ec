#pragma once
// The choices that shape a match. Held in memory only: every run starts from the defaults.

enum PlayerKind { HUMAN = 0, COMPUTER = 1, DISABLED = 2 };

class MatchSettings {
public:
    MatchSettings();
    virtual ~MatchSettings();
    void reset();
    void cycleWinsNeeded();
    void toggleBattleType();
    void cyclePlayerKind(int i);
    int playerKind(int i) const { return playerKinds[i]; }
    int winsNeeded() const { return winsNeeded_; }
    int isSingleBattle() const { return singleBattle; }
    int isBattleMode() const { return battleMode; }
    void setBattleMode(int flag) { battleMode = flag ? 1 : 0; }
    // All at once, as a replay recorded them (values out of range are clamped).
    void assign(int battle, int single, int wins, const int kinds[4]);

private:
    int winsNeeded_ = 2;
    int singleBattle = 1;
    int battleMode = 1;
    int playerKinds[4] = {HUMAN, COMPUTER, COMPUTER, COMPUTER};
};
