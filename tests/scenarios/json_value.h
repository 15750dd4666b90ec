#pragma once
// Just enough JSON for the trace: one value per line, read into a small tree.
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;                            // Array
    std::vector<std::pair<std::string, JsonValue>> members;  // Object, in order

    // The member or item at one step of a path; null when there is none.
    const JsonValue* child(const std::string& step) const;
    // Dotted path: "menu.phase", "settings.kinds.2", "match.painters.0.x".
    const JsonValue* at(const std::string& path) const;
    std::string toString() const;
};

bool operator==(const JsonValue& a, const JsonValue& b);
inline bool operator!=(const JsonValue& a, const JsonValue& b) { return !(a == b); }

// False with a message when text is not one JSON value (surrounding spaces allowed).
bool parseJson(const std::string& text, JsonValue& out, std::string& error);
