/*
 * Parses a JSON text into a JsonValue tree by recursive descent, and searches, prints and compares
 * such trees. parseJson hands the text to a Reader, whose value() calls itself for members and
 * items while one offset moves forward through the text. The first failure stores its reason and
 * returns false through the calls up to document(), which adds the offset. child() takes one step
 * down a tree; at() chains those steps, and object comparison uses child() to find members by
 * name.
 */
#include "tests/scenarios/json_value.h"

#include <cmath>
#include <cstdlib>

namespace {

// Holds a reference to the text, not a copy, so the text must outlive the Reader.
class Reader {
public:
    explicit Reader(const std::string& t) : t_(t) {}

    // Only whitespace may follow the value: "1 2" reads the 1, skips the space and fails at offset
    // 2.
    bool document(JsonValue& out, std::string& error) {
        if (!value(out, 0)) {
            error = why_ + " at offset " + std::to_string(p_);
            return false;
        }
        skip();
        if (p_ != t_.size()) {
            error = "text after the value at offset " + std::to_string(p_);
            return false;
        }
        return true;
    }

private:
    void skip() {
        while (p_ < t_.size() &&
               (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r'))
            ++p_;
    }
    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const char* why) {
        why_ = why;
        return false;
    }
    // compare() stops at the end of the text, so a cut-off "tru" is a mismatch and not a read past
    // the end. What follows the word is left to the caller: in "truex" the x fails there.
    bool literal(const char* word) {
        size_t n = std::string(word).size();
        if (t_.compare(p_, n, word) != 0) return fail("bad literal");
        p_ += n;
        return true;
    }
    // Expects p_ on the opening quote and leaves it after the closing one. Bytes other than
    // escapes are copied unchanged, so UTF-8 in the text passes through.
    bool string(std::string& out) {
        ++p_;  // opening quote
        while (p_ < t_.size() && t_[p_] != '"') {
            char c = t_[p_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= t_.size()) return fail("unfinished escape");
            char e = t_[p_++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (p_ + 4 > t_.size()) return fail("short \\u escape");
                    unsigned long code = std::strtoul(t_.substr(p_, 4).c_str(), nullptr, 16);
                    p_ += 4;
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else {  // the trace only escapes single bytes; keep others as UTF-8
                        if (code < 0x800) {
                            out += static_cast<char>(0xC0 | (code >> 6));
                        } else {
                            out += static_cast<char>(0xE0 | (code >> 12));
                            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        }
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default: return fail("unknown escape");
            }
        }
        // The loop also ends when the text runs out, so this tells a missing closing quote from a
        // found one.
        if (p_ >= t_.size()) return fail("unfinished string");
        ++p_;
        return true;
    }
    // Fills v, which must be fresh because members and items are appended. depth is the number of
    // enclosing objects and arrays; the limit turns very deep nesting into an error before the
    // recursion can use up the stack.
    bool value(JsonValue& v, int depth) {
        if (depth > 64) return fail("nested too deep");
        skip();
        if (p_ >= t_.size()) return fail("missing value");
        char c = t_[p_];
        if (c == '{') {
            v.kind = JsonValue::Object;
            ++p_;
            skip();
            // The empty object is handled before the loop, since the loop insists on a name each
            // time round. That is also why a comma before the closing brace is an error.
            if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
            for (;;) {
                skip();
                if (p_ >= t_.size() || t_[p_] != '"') return fail("a member name");
                std::string name;
                if (!string(name)) return false;
                skip();
                if (p_ >= t_.size() || t_[p_] != ':') return fail("':' after a member name");
                ++p_;
                JsonValue member;
                if (!value(member, depth + 1)) return false;
                // Members keep their order, and a repeated name is stored again; child() then
                // finds the first.
                v.members.emplace_back(name, std::move(member));
                skip();
                if (p_ < t_.size() && t_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
                return fail("',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Array;
            ++p_;
            skip();
            if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
            for (;;) {
                JsonValue item;
                if (!value(item, depth + 1)) return false;
                v.items.push_back(std::move(item));
                skip();
                if (p_ < t_.size() && t_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
                return fail("',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::String;
            return string(v.text);
        }
        // kind and boolean are set before the word is checked, so v means something only when the
        // result is true.
        if (c == 't') return v.kind = JsonValue::Bool, v.boolean = true, literal("true");
        if (c == 'f') return v.kind = JsonValue::Bool, v.boolean = false, literal("false");
        if (c == 'n') return v.kind = JsonValue::Null, literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char* begin = t_.c_str() + p_;
            char* end = nullptr;
            v.kind = JsonValue::Number;
            // strtod finds the end of the number itself. For a lone "-" it consumes nothing, end
            // equals begin, and that is the error.
            v.number = std::strtod(begin, &end);
            if (end == begin) return fail("bad number");
            p_ += static_cast<size_t>(end - begin);
            return true;
        }
        return fail("unexpected character");
    }

    const std::string& t_;
    size_t p_ = 0;
    std::string why_;
};

}  // namespace

const JsonValue* JsonValue::child(const std::string& step) const {
    if (kind == Object) {
        for (const auto& m : members)
            if (m.first == step) return &m.second;
        return nullptr;
    }
    // Checking for digits first keeps strtoul from accepting steps such as "-1" or "2x" as an
    // index.
    if (kind == Array && !step.empty() &&
        step.find_first_not_of("0123456789") == std::string::npos) {
        size_t i = std::strtoul(step.c_str(), nullptr, 10);
        return i < items.size() ? &items[i] : nullptr;
    }
    return nullptr;
}

// Cuts the path at each dot and stops with null at the first step that is missing. On kinds
// [0,1,2,1], "settings.kinds.2" steps to settings, to kinds, then to the item 2. The result points
// into this tree, so it lasts only while the tree is unchanged.
const JsonValue* JsonValue::at(const std::string& path) const {
    const JsonValue* v = this;
    size_t from = 0;
    while (v) {
        size_t dot = path.find('.', from);
        v = v->child(path.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return v;
}

std::string JsonValue::toString() const {
    switch (kind) {
        case Null: return "null";
        case Bool: return boolean ? "true" : "false";
        case Number: {
            // Whole numbers print without decimals, 5 and not 5.000000. The bound keeps the cast
            // within the range of long long.
            if (number == std::floor(number) && std::fabs(number) < 1e15)
                return std::to_string(static_cast<long long>(number));
            return std::to_string(number);
        }
        case String: return "\"" + text + "\"";
        case Array: {
            std::string s = "[";
            for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i].toString();
            return s + "]";
        }
        case Object: {
            std::string s = "{";
            for (size_t i = 0; i < members.size(); ++i)
                s += (i ? ",\"" : "\"") + members[i].first + "\":" + members[i].second.toString();
            return s + "}";
        }
    }
    return "";
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    // Values of different kinds are never equal: 0 is not false, and "1" is not 1.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case JsonValue::Null: return true;
        case JsonValue::Bool: return a.boolean == b.boolean;
        case JsonValue::Number: return a.number == b.number;
        case JsonValue::String: return a.text == b.text;
        case JsonValue::Array: return a.items == b.items;
        case JsonValue::Object: {
            // Keys may come in any order.
            if (a.members.size() != b.members.size()) return false;
            for (const auto& m : a.members) {
                const JsonValue* other = b.child(m.first);
                if (!other || *other != m.second) return false;
            }
            return true;
        }
    }
    return false;
}

bool parseJson(const std::string& text, JsonValue& out, std::string& error) {
    // Reader appends to items and members, so anything from an earlier parse must go first.
    out = JsonValue();
    return Reader(text).document(out, error);
}
