// The music player over a fake sequencer, and GameApp's tune selection on top of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "audio/music_player.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/test_game.h"

namespace {

// Checks what the music code asks of a sequencer by comparing a log of calls: FakeSequencer
// appends a short text for each open, play, stop and close. MusicPlayer's functions get the fake
// directly, while GameApp reaches it through MusicPlatform, which hands the other devices to the
// headless machine. Tune lookup goes to the disk, so FileBesideExecutable puts real files there
// for the length of a test. The log grows until take() empties it, so tests call take() after
// their setup to see only what follows. The last test runs through TestGame instead.
class FakeSequencer : public platform::Sequencer {
public:
    // The answers open() and closeAll() give. The call is logged before the answer is returned, so
    // a refused call still shows up in the list.
    bool opens = true, closes = true;
    std::vector<std::string> calls;

    bool open(const std::string& path) override {
        calls.push_back("open " + path);
        return opens;
    }
    bool play(bool fromStart) override {
        calls.push_back(fromStart ? "play 0" : "resume");
        return true;
    }
    bool stop() override {
        calls.push_back("stop");
        return true;
    }
    bool closeAll() override {
        calls.push_back("close");
        return closes;
    }
    void setVolume(int) override {}
    bool hasInstruments() override { return instruments; }
    bool instruments = true;
    // Swapping with an empty vector hands over the log and clears it in one step, so the next
    // take() holds only later calls.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// The headless machine with our sequencer.
class MusicPlatform : public platform::Platform {
public:
    FakeSequencer tunes;
    // Events posted here come out of window(), because that call is forwarded to this same object;
    // GameMusicTest::tuneEnds() relies on it.
    platform::HeadlessPlatform rest;
    platform::Clock& clock() override { return rest.clock(); }
    platform::Window& window() override { return rest.window(); }
    bool openInput() override { return rest.openInput(); }
    void closeInput() override { rest.closeInput(); }
    platform::SoundDevice& sound() override { return rest.sound(); }
    platform::Sequencer& sequencer() override { return tunes; }
    bool acquireSingleInstance() override { return true; }
};

using Calls = std::vector<std::string>;

// The open command's frame "open \"\" type sequencer alias MUSIC" is 34 characters and
// the whole command must fit 255 beside its terminating NUL.
const size_t LongestPath = 255 - 34;

// The order matters: the old tune is closed before the new one is opened, and a failure at either
// step ends the sequence with 0. A path that is empty or too long is refused before anything is
// sent, so the call list stays empty and a tune already playing would not be closed.
TEST(MusicPlayer, OpenAndPlayClosesOpensAndPlays) {
    struct Case {
        const char* name;
        std::string path;
        bool opens, closes;
        int result;
        Calls calls;
    } cases[] = {
        {"plays",
         "/games/Music01.mid",
         true,
         true,
         1,
         {"close", "open /games/Music01.mid", "play 0"}},
        {"blanks in the folder",
         "/my games/Music01.mid",
         true,
         true,
         1,
         {"close", "open /my games/Music01.mid", "play 0"}},
        {"empty path", "", true, true, 0, {}},
        {"open fails", "/games/Music01.mid", false, true, 0, {"close", "open /games/Music01.mid"}},
        {"close fails", "/games/Music01.mid", true, false, 0, {"close"}},
        {"longest path that fits",
         "/" + std::string(LongestPath - 1, 'a'),
         true,
         true,
         1,
         {"close", "open /" + std::string(LongestPath - 1, 'a'), "play 0"}},
        {"one character too long", "/" + std::string(LongestPath, 'a'), true, true, 0, {}},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so the log can be compared whole.
        FakeSequencer sequencer;
        sequencer.opens = c.opens;
        sequencer.closes = c.closes;
        EXPECT_EQ(MusicPlayer::openAndPlay(sequencer, GameString(c.path.c_str())), c.result)
            << c.name;
        EXPECT_EQ(sequencer.calls, c.calls) << c.name;
    }
}

// Resume plays on from where the tune stopped and restart plays from the beginning; the two differ
// only in the flag given to play().
TEST(MusicPlayer, OtherOperationsAreOneCallEach) {
    FakeSequencer sequencer;
    EXPECT_EQ(MusicPlayer::pause(sequencer), 1);
    EXPECT_EQ(MusicPlayer::resume(sequencer), 1);
    EXPECT_EQ(MusicPlayer::restart(sequencer), 1);
    EXPECT_EQ(MusicPlayer::closeAll(sequencer), 1);
    EXPECT_EQ(sequencer.calls, (Calls{"stop", "resume", "play 0", "close"}));
}

// Tunes 1 to 3 have names. The rows for 0, 4 and -1 lie just outside that range and expect a null
// pointer, not an empty string.
TEST(TuneFileName, Table) {
    struct Case {
        int tune;
        const char* name;
    } cases[] = {{0, nullptr},       {1, "Music01.mid"}, {2, "Music02.mid"},
                 {3, "Music03.mid"}, {4, nullptr},       {-1, nullptr}};
    for (const Case& c : cases) {
        const char* name = tuneFileName(c.tune);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.tune;
        else
            EXPECT_EQ(name, nullptr) << c.tune;
    }
}

// A file in the test program's folder for as long as it lives.
class FileBesideExecutable {
public:
    // The name is joined straight onto the folder, which therefore has to end in a separator. It
    // may also hold a relative path, as the installed layout test uses. If the file cannot be
    // created, path() still returns the full name.
    explicit FileBesideExecutable(const char* name)
        : path_(std::string(executableDirectory().text()) + name) {
        // Written under a private name and moved in place: tests run side by side.
        std::string temporary = path_ + "." + std::to_string(::getpid());
        if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
            // FakeSequencer never reads the file, so the four bytes that begin a MIDI file are
            // enough.
            std::fputs("MThd", f);
            std::fclose(f);
            std::rename(temporary.c_str(), path_.c_str());
        }
    }
    ~FileBesideExecutable() { std::remove(path_.c_str()); }
    // A copy would delete the file in its destructor while the other object still counted on it.
    FileBesideExecutable(const FileBesideExecutable&) = delete;
    FileBesideExecutable& operator=(const FileBesideExecutable&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A name that is missing, empty or null gives an empty text, so callers can test the result
// without a null check.
TEST(TunePath, FindsTheTuneBesideTheExecutable) {
    FileBesideExecutable tune("Music02.mid");
    EXPECT_STREQ(tunePath("Music02.mid").text(), tune.path().c_str());
    EXPECT_STREQ(tunePath("NoSuchTune.mid").text(), "");
    EXPECT_STREQ(tunePath("").text(), "");
    EXPECT_STREQ(tunePath(nullptr).text(), "");
}

// The installed layout: bin/daubrix beside share/daubrix/ with the tunes in it. A tune
// beside the program still comes first. The name is this test's own, so no other case
// sees the file.
TEST(TunePath, LooksInTheInstalledFolderNext) {
    const char* name = "InstalledLayoutTune.mid";
    // The results of mkdir are not looked at, since the folders may already exist. The rmdir calls
    // at the end remove a folder only when it is empty, so one with other contents stays.
    std::string share = std::string(executableDirectory().text()) + "../share";
    ::mkdir(share.c_str(), 0700);
    ::mkdir((share + "/daubrix").c_str(), 0700);
    std::string installed = std::string(executableDirectory().text()) + "../share/daubrix/" + name;
    {
        FileBesideExecutable inShare(("../share/daubrix/" + std::string(name)).c_str());
        // Both strings keep the "../" as written. tunePath() is expected to return that same
        // spelling, not a shortened path.
        ASSERT_EQ(inShare.path(), installed);
        EXPECT_STREQ(tunePath(name).text(), installed.c_str());
        FileBesideExecutable beside(name);
        EXPECT_STREQ(tunePath(name).text(), beside.path().c_str());
    }
    // The inner scope has ended, so both files are gone: the lookup finds nothing, and the folders
    // can be removed.
    EXPECT_STREQ(tunePath(name).text(), "");
    ::rmdir((share + "/daubrix").c_str());
    ::rmdir(share.c_str());
}

class GameMusicTest : public ::testing::Test {
protected:
    GameMusicTest() : tune1("Music01.mid"), tune2("Music02.mid"), app(machine) {
        app.loop().window = &machine.window();
    }

    // The loop's answer to the window's end-of-tune event.
    void deliverEvents() {
        // Empties the window's queue; events of other kinds are dropped.
        platform::Event event;
        while (machine.window().pollEvent(event))
            if (event.kind == platform::EventKind::TuneEnded) app.replayMusic();
    }
    void tuneEnds() {
        machine.rest.postEvent(platform::Event{platform::EventKind::TuneEnded, 0, false});
        deliverEvents();
    }
    std::string open(const FileBesideExecutable& file) { return "open " + file.path(); }

    ScopedDataDir data;
    // Only tunes 1 and 2 exist on disk; tune 3 is left out to serve as the missing one.
    FileBesideExecutable tune1, tune2;
    // Must be declared before app, which is constructed from it: members are built in this order
    // and destroyed in reverse.
    MusicPlatform machine;
    GameApp app;
};

TEST_F(GameMusicTest, SelectingATuneOpensAndPlaysIt) {
    app.selectMusic(1);
    EXPECT_EQ(app.currentTune(), 1);
    // Two closes are expected: selecting a tune first stops the current one, then openAndPlay()
    // closes again before it opens.
    EXPECT_EQ(machine.tunes.take(), (Calls{"close", "close", open(tune1), "play 0"}));
}

TEST_F(GameMusicTest, SameTuneDoesNothing) {
    app.selectMusic(1);
    machine.tunes.take();
    app.selectMusic(1);
    EXPECT_TRUE(machine.tunes.take().empty());
    EXPECT_EQ(app.currentTune(), 1);
}

TEST_F(GameMusicTest, UnknownTuneStopsTheMusic) {
    for (int tune : {0, 4, -1}) {
        // Starts a real tune in each round, so that there is something to stop; the single close
        // shows that openAndPlay() was not reached.
        app.selectMusic(2);
        machine.tunes.take();
        app.selectMusic(tune);
        EXPECT_EQ(app.currentTune(), 0) << tune;
        EXPECT_EQ(machine.tunes.take(), (Calls{"close"})) << tune;
    }
}

TEST_F(GameMusicTest, MissingOrUnplayableFileLeavesNoTune) {
    // tunePath() also looks in the installed folder, so a copy of the file there would stop this
    // test too.
    ASSERT_STREQ(tunePath("Music03.mid").text(), "") << "the test needs Music03.mid to be absent";
    app.selectMusic(3);
    EXPECT_EQ(app.currentTune(), 0);
    EXPECT_EQ(machine.tunes.take(), (Calls{"close"}));
    machine.tunes.opens = false;
    app.selectMusic(1);
    EXPECT_EQ(app.currentTune(), 0);
    machine.tunes.take();
    // With no tune, neither the end of one nor a resume sends anything.
    tuneEnds();
    app.resumeMusic();
    EXPECT_TRUE(machine.tunes.take().empty());
}

// Why there is no music is said once on standard error, however often scenes ask.
TEST_F(GameMusicTest, WhyThereIsNoMusicIsSaidOnce) {
    // said and calls hold only beginnings: the text about an unplayable tune and the "open" entry
    // go on with details that are not compared.
    const struct {
        const char* what;
        bool instruments, opens;
        int tune;
        Calls calls;  // of one selection
        std::string said;
    } cases[] = {
        {"a missing tune",
         true,
         true,
         3,
         {"close"},
         "daubrix: the tune Music03.mid is missing (looked beside the program and in ../share/daubrix/ next to "
         "it); playing on without it\n"},
        {"no soundfont: the tune is not even opened",
         false,
         true,
         1,
         {"close"},
         "daubrix: no General MIDI soundfont found, so there is no music: install one (such as the package "
         "timgm6mb-soundfont) or set SDL_SOUNDFONTS to a .sf2 file\n"},
        {"a tune that does not open",
         true,
         false,
         1,
         {"close", "close", "open"},
         "daubrix: cannot play the tune "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameApp fresh(machine);
        machine.tunes.instruments = c.instruments;
        machine.tunes.opens = c.opens;
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            fresh.selectMusic(c.tune);
            // Goes back to no tune between the requests, so each of the three rounds is a new
            // selection and a repeated message would show.
            fresh.selectMusic(0);
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.substr(0, c.said.size()), c.said);
        // The first newline must also be the last character. Empty output would pass this check,
        // but fails the one above.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
        EXPECT_EQ(fresh.currentTune(), 0);
        Calls calls = machine.tunes.take();
        // Guards the indexing below. Only the first selection's calls are compared; the log also
        // holds those of the later rounds.
        ASSERT_GE(calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_EQ(calls[i].substr(0, c.calls[i].size()), c.calls[i]);
    }
}

// --nomusic and --nosound: the scenes' requests open nothing and say nothing.
TEST_F(GameMusicTest, WithoutMusicNothingIsOpened) {
    for (bool soundOff : {false, true}) {
        GameApp fresh(machine);
        // The first round passes (true, false) and the second (false, true), so each switch is
        // tried without the other.
        fresh.setAudio(!soundOff, soundOff);
        testing::internal::CaptureStderr();
        fresh.selectMusic(1);
        fresh.selectMusic(3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fresh.currentTune(), 0);
        // Closing is allowed any number of times; an open or a play fails the test.
        for (const std::string& call : machine.tunes.take()) EXPECT_EQ(call, "close");
    }
}

TEST_F(GameMusicTest, PauseAndResumeWithoutATuneSendNothing) {
    app.pauseMusic();
    app.resumeMusic();
    EXPECT_TRUE(machine.tunes.take().empty());
    app.selectMusic(2);
    machine.tunes.take();
    app.pauseMusic();
    app.resumeMusic();
    EXPECT_EQ(machine.tunes.take(), (Calls{"stop", "resume"}));
    EXPECT_EQ(app.currentTune(), 2);
}

TEST_F(GameMusicTest, EndOfTuneReplaysItAndAStopDoesNot) {
    app.selectMusic(1);
    machine.tunes.take();
    tuneEnds();
    EXPECT_EQ(machine.tunes.take(), (Calls{"play 0"}));
    app.stopMusic();
    EXPECT_EQ(machine.tunes.take(), (Calls{"close"}));
    // The event still arrives, but with no current tune replayMusic() has nothing to play.
    tuneEnds();  // a late end from the closed tune
    EXPECT_TRUE(machine.tunes.take().empty());
    EXPECT_EQ(app.currentTune(), 0);
}

TEST(GameMusicHeadless, EndOfTuneThroughTheWholeGameReplays) {
    FileBesideExecutable tune("Music01.mid");
    TestGame game;
    game.app().selectMusic(1);
    ASSERT_EQ(game.app().currentTune(), 1);
    // Throws away the calls of the selection, so the "play 0" found at the front below comes from
    // the replay.
    game.music();
    ASSERT_TRUE(game.platform().endTune());
    // The end of the tune is only queued until a frame runs; the game's own loop then has to
    // handle it, with no help from deliverEvents().
    game.frame();
    std::vector<std::string> music = game.music();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front(), "play 0");
    game.app().pauseMusic();
    EXPECT_FALSE(game.platform().endTune()) << "a stopped tune has no end to report";
}

}  // namespace
