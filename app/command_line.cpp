/*
 * Turns the program's arguments into the choices for one run and supplies the texts for help and
 * version. parseCommandLine walks the words once from left to right, checks a value as soon as it
 * is read, and judges combinations after the last word. Nothing is printed here: a refusal comes
 * back as false with its reason in error. Help and version are plain flags that the caller must
 * act on.
 */
#include "app/command_line.h"

#include "net/hub_address.h"
#include "online/room_code_entry.h"

#ifndef DAUBRIX_VERSION
#define DAUBRIX_VERSION "unknown"
#endif

// out starts again from the defaults, so nothing survives from an earlier call. On false it holds
// whatever was read before the refusal and should not be used; on true error is left as it was.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    out = CommandLine();
    for (int i = 1; i < argc; ++i) {
        // A null entry reads as an empty word, which ends in the last branch as unexpected
        // argument ''.
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--fullscreen") {
            out.fullscreen = 1;
        } else if (arg == "--window") {
            out.fullscreen = 0;
        } else if (arg == "--nosound") {
            out.noSound = true;
        } else if (arg == "--nomusic") {
            out.noMusic = true;
        } else if (arg == "--replay") {
            // A missing, null or empty next word is refused before i moves. A word that begins
            // with a dash is still taken as the value: --replay --host names a file called --host.
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) {
                error = "--replay needs a replay file";
                return false;
            }
            out.replay = argv[++i];
        } else if (arg == "--host") {
            out.host = true;
        } else if (arg == "--join") {
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) {
                error = "--join needs the room's code (as ABCD-EFGH)";
                return false;
            }
            std::string why;
            // The ++ moves i onto the code, so the message below quotes argv[i] and the loop goes
            // on after it.
            if (!readRoomCode(argv[++i], out.join, why)) {
                error = "--join '" + std::string(argv[i]) + "': " + why;
                return false;
            }
        } else if (arg == "--watch") {
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) {
                error = "--watch needs the room's code (as ABCD-EFGH)";
                return false;
            }
            std::string why;
            if (!readRoomCode(argv[++i], out.watch, why)) {
                error = "--watch '" + std::string(argv[i]) + "': " + why;
                return false;
            }
        } else if (arg == "--hub") {
            if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) {
                error = "--hub needs the hub's address (HOST or HOST:PORT)";
                return false;
            }
            out.hub = argv[++i];
            // Parsed only to refuse a bad address early; out.hub keeps the text as typed.
            net::HubAddress address;
            if (!net::parseHubAddress(out.hub, address)) {
                error = "--hub '" + out.hub +
                        "': not a hub's address (HOST or HOST:PORT, a host of letters, digits, "
                        "dots and dashes, a port up to 65535)";
                return false;
            }
        } else {
            // --foo is an unknown option, while foo, an empty word and a lone - are unexpected
            // arguments.
            error = (arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") +
                    std::string("'") + arg + "'";
            return false;
        }
    }
    // Checked after the loop, so the order of the two options makes no difference.
    if (out.host && !out.join.empty()) {
        error = "--host and --join do not go together: a game hosts a room or joins one";
        return false;
    }
    if (!out.replay.empty() && !out.watch.empty()) {
        error = "--replay watches a match alone: not with --host or --join";
        return false;
    }
    if (!out.watch.empty() && (out.host || !out.join.empty())) {
        error = "--watch watches a room without a seat: not with --host or --join";
        return false;
    }
    if (!out.replay.empty() && (out.host || !out.join.empty())) {
        error = "--replay watches a match alone: not with --host or --join";
        return false;
    }
    return true;
}

std::string usageText(const std::string& settingsPath) {
    std::string text =
        "Usage: daubrix [OPTION]...\n"
        "Four paint brushes race over a canvas; whoever covers most of it wins the round.\n"
        "\n"
        "  --fullscreen  play full screen this time\n"
        "  --window      play in a window this time\n"
        "  --nosound     no sound effects and no music\n"
        "  --nomusic     no music (the sound effects still play)\n"
        "  --replay FILE watch the match recorded in FILE (P pauses, Escape ends)\n"
        "  --host        host an online room: its screen shows the code to give the others\n"
        "  --join CODE   join the online room CODE (as ABCD-EFGH)\n"
        "  --watch CODE  watch the online room CODE's match, without a seat\n"
        "  --hub ADDRESS the hub of online rooms (HOST or HOST:PORT), for --host,\n"
        "                --join and the setup screen's rooms\n"
        "  -h, --help    show this help and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "Full screen or a window, the window's size, the scaling, the volumes and each\n"
        "player's keys are set in the settings file:";
    // With no path the default place follows the colon on the same line; with /tmp/a.conf the path
    // gets an indented line of its own.
    text += settingsPath.empty() ? std::string(" ($XDG_CONFIG_HOME/daubrix/daubrix.conf)")
                                 : "\n  " + settingsPath;
    text +=
        "\n"
        "Keys: P pauses, F12 saves a screenshot, Alt+Enter switches full screen, Escape\n"
        "goes back. On the setup screen H hosts an online room and J joins one. Every\n"
        "match is recorded in the replays folder beside the ranking table\n"
        "($XDG_DATA_HOME/daubrix/replays). See man daubrix for the rest.\n";
    return text;
}

std::string versionText() { return std::string("daubrix ") + DAUBRIX_VERSION; }
