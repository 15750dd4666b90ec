// Which soundfont the SDL backend's tunes are rendered with: the ones SDL_SOUNDFONTS names
// that exist, else the distribution's; a named one that is not there is said, with its
// path, and the installed one plays instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_mixer_session.h"
#include "platform/sdl/sdl_sequencer.h"
#include "tests/support/temp_folder.h"

namespace {

// Both tests change SDL_SOUNDFONTS, which belongs to the whole process, so the fixture clears it
// before each test and puts the old state back afterwards.
class SoundFontChoice : public ::testing::Test {
protected:
    void SetUp() override {
        const char* was = getenv("SDL_SOUNDFONTS");
        hadOne = was != nullptr;
        // The value is copied at once, because the pointer from getenv may no longer hold it after
        // unsetenv.
        if (was) before = was;
        unsetenv("SDL_SOUNDFONTS");
        // Asked while the variable is unset, so this is the distribution's font, or an empty
        // string where none is installed.
        installed = platform::findSoundFont();
        font = folder.file("mine.sf2");
        // Four bytes are enough for a font that is chosen because the file is there.
        std::ofstream(font) << "RIFF";
    }
    void TearDown() override {
        if (hadOne)
            setenv("SDL_SOUNDFONTS", before.c_str(), 1);
        else
            unsetenv("SDL_SOUNDFONTS");
    }
    TempFolder folder;
    std::string font, installed, before;
    bool hadOne = false;
};

TEST_F(SoundFontChoice, NamedFontsThatAreMissingAreSaidAndTheRestUsed) {
    struct Case {
        std::string variable;
        std::string chosen;  // "installed": the distribution's
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"/nonexistent.sf2", "installed", {"/nonexistent.sf2"}},
        {"MINE", "MINE", {}},
        {"/nonexistent.sf2;MINE", "MINE", {"/nonexistent.sf2"}},
        {"/a.sf2;/b.sf2", "installed", {"/a.sf2", "/b.sf2"}},
        {"", "installed", {}},
    };
    for (const Case& c : cases) {
        std::string variable = c.variable;
        // MINE stands for the temporary font, whose path is known only at run time:
        // "/nonexistent.sf2;MINE" becomes the missing path, a semicolon and the path of mine.sf2.
        if (variable.find("MINE") != std::string::npos)
            variable.replace(variable.find("MINE"), 4, font);
        setenv("SDL_SOUNDFONTS", variable.c_str(), 1);
        std::vector<std::string> missing;
        std::string chosen = platform::findSoundFont(&missing);
        EXPECT_EQ(chosen, c.chosen == "installed" ? installed : font)
            << "SDL_SOUNDFONTS=" << variable;
        EXPECT_EQ(missing, c.missing) << "SDL_SOUNDFONTS=" << variable;
    }
}

TEST_F(SoundFontChoice, TheNoteNamesTheMissingPathAndWhatIsUsedInstead) {
    platform::SdlMixerSession session;
    platform::SdlSequencer sequencer(session);
    // The sequencer already exists when the variable changes, so the note has to follow the
    // environment as it is at each call.
    setenv("SDL_SOUNDFONTS", font.c_str(), 1);
    EXPECT_EQ(sequencer.instrumentsNote(), "");
    setenv("SDL_SOUNDFONTS", "/nonexistent.sf2", 1);
    std::string expected = "SDL_SOUNDFONTS names /nonexistent.sf2, which is not there; ";
    // The expected text depends on the machine, so the test holds with and without an installed
    // soundfont.
    expected += installed.empty() ? "no other soundfont is installed either"
                                  : "the tunes use " + installed + " instead";
    EXPECT_EQ(sequencer.instrumentsNote(), expected);
    EXPECT_EQ(sequencer.hasInstruments(), !installed.empty());
}

}  // namespace
