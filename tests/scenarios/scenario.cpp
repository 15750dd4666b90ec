/*
 * Reads a scenario's options, registry lines and facts, reads a run's trace into JSON values, and
 * reports which facts the run does not meet. parseScenario checks the form of each fact as it
 * reads it, so checkFacts can use the fields without checking them again. readTrace fills only the
 * frames and the last line; the caller sets the exit code and standard error before calling
 * checkFacts. There, holds() decides one condition on one line and shown() gives the value found
 * for the message.
 */
#include "tests/scenarios/scenario.h"

#include <cstdlib>
#include <sstream>

namespace {

bool readInt(const std::string& word, long long& out) {
    // For an empty word strtoll would leave end on the terminator and the test below would accept
    // it.
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(word.c_str(), &end, 10);
    // The whole word must be used up: "12x" stops at the x and is refused.
    return *end == 0;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isOp(const std::string& w) {
    return w == "=" || w == "!=" || w == "<" || w == "<=" || w == ">" || w == ">=";
}

// "PATH [OP] VALUE" from word `from` on; VALUE is the rest of the line as JSON, or absent.
bool readCondition(const std::vector<std::string>& w, size_t from, const std::string& rest, Fact& f,
                   std::string& error) {
    // At least a path and one more word: "frame 2 scene" has three words where from = 2 needs
    // four. The comma expression sets the error and returns false.
    if (w.size() < from + 2) return error = "PATH [OP] VALUE", false;
    f.path = w[from];
    size_t valueWord = from + 1;
    if (isOp(w[valueWord])) {
        f.op = w[valueWord];
        ++valueWord;
    }
    // "frame 2 scene >" passes the count above, but its fourth word is the operator and no value
    // is left.
    if (valueWord >= w.size()) return error = "a value after the operator", false;
    // The value is the text after the path (and operator), so strings may hold spaces.
    size_t pos = 0;
    // Each search starts where the previous word ended, so pos stops just past the path or
    // operator. For last ranking.0.name "KOVRIN" the remainder is the quoted name with a space
    // before it, which the JSON reader skips.
    for (size_t i = 0; i < valueWord; ++i) pos = rest.find(w[i], pos) + w[i].size();
    std::string value = rest.substr(pos);
    // Only the bare word as the last one counts; "absent" in quotes is an ordinary JSON string.
    if (w[valueWord] == "absent" && valueWord + 1 == w.size()) {
        // op starts out as "=", so a written = before absent is accepted as well.
        if (f.op != "=") return error = "absent takes no operator", false;
        f.absent = true;
        return true;
    }
    std::string why;
    if (!parseJson(value, f.value, why)) return error = "value: " + why, false;
    // = and != work on any kind of value. The other operators read value.number in holds(), which
    // has a meaning only for a number.
    if (f.op != "=" && f.op != "!=" && f.value.kind != JsonValue::Number)
        return error = "<, <=, > and >= compare numbers", false;
    return true;
}

bool holds(const JsonValue& line, const Fact& f) {
    const JsonValue* v = line.at(f.path);
    // Decided before the null test below, because here a missing field is the wanted result.
    if (f.absent) return v == nullptr;
    // A missing field fails every other condition, != included, so a mistyped path cannot make a
    // fact hold.
    if (!v) return false;
    if (f.op == "=") return *v == f.value;
    if (f.op == "!=") return *v != f.value;
    // The fact's side is known to be a number from parsing; the trace's side is known only now.
    if (v->kind != JsonValue::Number) return false;
    if (f.op == "<") return v->number < f.value.number;
    if (f.op == "<=") return v->number <= f.value.number;
    if (f.op == ">") return v->number > f.value.number;
    // Only >= is left: isOp admits six operators and the other five have returned.
    return v->number >= f.value.number;
}

std::string shown(const JsonValue& line, const std::string& path) {
    const JsonValue* v = line.at(path);
    return v ? v->toString() : "absent";
}

}  // namespace

// Starts by clearing out. On failure it stops at the first bad line, and out keeps what came
// before it.
bool parseScenario(const std::string& text, Scenario& out, std::string& error) {
    out = Scenario();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Captures by reference, so the message carries the current line and its number.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        // The space belongs to the prefix, so a comment starting "#runs" is not taken for options.
        if (line.compare(0, 5, "#run ") == 0) {
            for (const std::string& w : words(line.substr(5))) out.options.push_back(w);
            continue;
        }
        if (line.compare(0, 10, "#registry ") == 0) {
            // Kept whole and not split into words, since the spaces belong to the registry text.
            out.registry.push_back(line.substr(10));
            continue;
        }
        if (line.compare(0, 8, "#expect ") != 0) continue;  // script or plain comment
        std::string rest = line.substr(8);
        std::vector<std::string> w = words(rest);
        Fact f;
        f.line = number;
        f.text = rest;
        std::string why;
        // Both branches yield a temporary string, which the reference keeps alive to the end of
        // this pass. A blank fact gets an empty kind and ends as "unknown fact".
        const std::string& kind = w.empty() ? std::string() : w[0];
        if (kind == "exit" || kind == "lines") {
            if (w.size() != 2 || !readInt(w[1], f.number)) return fail(kind + " N");
            f.kind = kind == "exit" ? Fact::Exit : Fact::Lines;
        } else if (kind == "frame" || kind == "first") {
            if (w.size() < 2 || !readInt(w[1], f.number) || f.number < 1)
                return fail(kind + " F PATH [OP] VALUE");
            f.kind = kind == "frame" ? Fact::Frame : Fact::First;
            // The condition starts at word 2, after the kind and the frame number; the kinds below
            // have no number and start at word 1.
            if (!readCondition(w, 2, rest, f, why)) return fail(why);
        } else if (kind == "last" || kind == "always" || kind == "never") {
            f.kind = kind == "last" ? Fact::Last : kind == "always" ? Fact::Always : Fact::Never;
            if (!readCondition(w, 1, rest, f, why)) return fail(why);
        } else if (kind == "sounds-at") {
            if (w.size() < 2 || !readInt(w[1], f.number) || f.number < 1)
                return fail("sounds-at F ID...");
            f.kind = Fact::SoundsAt;
            // With no ids the list stays empty, which states that the frame has no sounds.
            for (size_t i = 2; i < w.size(); ++i) {
                long long id = 0;
                if (!readInt(w[i], id)) return fail("sound ids are numbers");
                f.sounds.push_back(static_cast<int>(id));
            }
        } else if (kind == "stderr") {
            // Takes the rest of the line as it stands, inner spaces included. The kind is the
            // first word, so find() meets it first, and 6 is its length. For this kind f.path
            // holds the text to look for.
            size_t at = rest.find("stderr") + 6;
            while (at < rest.size() && rest[at] == ' ') ++at;
            f.kind = Fact::Stderr;
            f.path = rest.substr(at);
            if (f.path.empty()) return fail("stderr TEXT");
        } else if (kind == "no-stderr") {
            f.kind = Fact::NoStderr;
        } else {
            return fail("unknown fact");
        }
        out.facts.push_back(f);
    }
    return true;
}

// Appends to out without clearing it, so the caller passes a fresh one. A trace with no closing
// line still returns true; hasLast then stays false.
bool readTrace(const std::string& stdoutText, RunOutput& out, std::string& error) {
    std::istringstream lines(stdoutText);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Blank lines are skipped but counted, so the numbers in messages match the output.
        if (line.empty()) continue;
        if (out.hasLast)
            return error = "output after the last line, line " + std::to_string(number), false;
        JsonValue v;
        std::string why;
        if (!parseJson(line, v, why))
            return error = "trace line " + std::to_string(number) + ": " + why, false;
        // The presence of the field marks the closing line, whatever its value.
        if (v.child("exit")) {
            out.last = std::move(v);
            out.hasLast = true;
        } else {
            out.frames.push_back(std::move(v));
        }
    }
    return true;
}

// Goes on after a failure, giving at most one message for each fact, in scenario order.
std::vector<std::string> checkFacts(const Scenario& scenario, const RunOutput& run) {
    std::vector<std::string> failures;
    for (const Fact& f : scenario.facts) {
        std::string where = "line " + std::to_string(f.line) + " \"" + f.text + "\": ";
        // Frame F is the F-th frame line, at index F - 1; the "frame" field inside the line is not
        // consulted.
        auto frameLine = [&](long long frame) -> const JsonValue* {
            if (frame < 1 || static_cast<size_t>(frame) > run.frames.size()) return nullptr;
            return &run.frames[static_cast<size_t>(frame - 1)];
        };
        switch (f.kind) {
            case Fact::Exit:
                // This is the exit code of the process, not the "exit" field of the trace.
                if (run.exitCode != f.number)
                    failures.push_back(where + "exit code " + std::to_string(run.exitCode));
                break;
            case Fact::Lines:
                if (run.frames.size() != static_cast<size_t>(f.number))
                    failures.push_back(where + std::to_string(run.frames.size()) + " frame lines");
                break;
            case Fact::Frame: {
                const JsonValue* l = frameLine(f.number);
                if (!l)
                    failures.push_back(where + "no such frame (" +
                                       std::to_string(run.frames.size()) + " ran)");
                else if (!holds(*l, f))
                    failures.push_back(where + f.path + " is " + shown(*l, f.path));
                break;
            }
            case Fact::Last:
                if (!run.hasLast)
                    failures.push_back(where + "no last line");
                else if (!holds(run.last, f))
                    failures.push_back(where + f.path + " is " + shown(run.last, f.path));
                break;
            case Fact::First: {
                // The first frame that holds must be exactly F, so holding earlier fails too. With
                // scenes 4, 5, 6, "first 2 scene 6" stops at i = 2 and reports frame 3.
                size_t i = 0;
                while (i < run.frames.size() && !holds(run.frames[i], f)) ++i;
                if (i == run.frames.size())
                    failures.push_back(where + "never holds");
                else if (static_cast<long long>(i + 1) != f.number)
                    failures.push_back(where + "first holds at frame " + std::to_string(i + 1));
                break;
            }
            case Fact::Always:
            case Fact::Never:
                for (size_t i = 0; i < run.frames.size(); ++i) {
                    // One test serves both kinds: Always fails where the condition is false, Never
                    // where it is true. Only the first such frame is reported, and a run without
                    // frames passes both.
                    if (holds(run.frames[i], f) != (f.kind == Fact::Always)) {
                        failures.push_back(where + "not so at frame " + std::to_string(i + 1) +
                                           ", " + f.path + " is " + shown(run.frames[i], f.path));
                        break;
                    }
                }
                break;
            case Fact::SoundsAt: {
                const JsonValue* l = frameLine(f.number);
                // Building the wanted ids as a JSON array lets operator== compare count and order
                // in one go.
                JsonValue want;
                want.kind = JsonValue::Array;
                for (int id : f.sounds) {
                    JsonValue n;
                    n.kind = JsonValue::Number;
                    n.number = id;
                    want.items.push_back(n);
                }
                // A frame that did not run and a line without the field both give null here, and
                // both are reported as absent.
                const JsonValue* got = l ? l->child("sounds") : nullptr;
                if (!got || *got != want)
                    failures.push_back(where + "sounds are " + (got ? got->toString() : "absent"));
                break;
            }
            case Fact::Stderr:
                if (run.stderrText.find(f.path) == std::string::npos)
                    failures.push_back(where + "standard error was: " + run.stderrText);
                break;
            case Fact::NoStderr:
                if (!run.stderrText.empty())
                    failures.push_back(where + "standard error was: " + run.stderrText);
                break;
        }
    }
    return failures;
}
