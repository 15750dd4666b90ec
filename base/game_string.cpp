#include "base/game_string.h"

#include <cstring>
#include <string>

#include "platform/os.h"

namespace {

// The stored lines are short; the scramble buffers are what the table was designed around.
const unsigned kScrambleBuffer = 256;
const char kHexDigits[] = "0123456789ABCDEF";

// Every empty text points here; it is never written to nor freed.
char kEmpty[1] = {'\0'};

char* copyOf(const char* text, unsigned length) {
    if (length == 0) return kEmpty;
    char* block = new char[length + 1];
    std::memcpy(block, text, length);
    block[length] = '\0';
    return block;
}

int hexValue(char c) {
    // strchr also matches the terminating NUL and would give 16 for it, so a zero character is
    // ruled out first. Lower-case digits are not in the table and give -1.
    const char* p = c ? std::strchr(kHexDigits, c) : nullptr;
    return p ? int(p - kHexDigits) : -1;
}

}  // namespace

GameString::GameString() : text_(copyOf("", 0)) {}

GameString::GameString(const char* text)
    : text_(text ? copyOf(text, unsigned(std::strlen(text))) : copyOf("", 0)) {}

// A lone char has no NUL after it, so its length is passed explicitly; a NUL character gives
// length 0 and thus an empty text.
GameString::GameString(char ch) : text_(copyOf(&ch, ch ? 1 : 0)) {}

GameString::GameString(const char* text, unsigned length) : text_(copyOf(text, length)) {}

GameString::GameString(const GameString& other) : text_(copyOf(other.text_, other.length())) {}

GameString::GameString(GameString&& other) noexcept : text_(other.text_) { other.text_ = kEmpty; }

GameString& GameString::operator=(const GameString& other) { return assign(other); }

GameString& GameString::operator=(GameString&& other) noexcept {
    if (&other != this) {
        if (text_ != kEmpty) delete[] text_;
        text_ = other.text_;
        other.text_ = kEmpty;
    }
    return *this;
}

GameString::~GameString() {
    if (text_ != kEmpty) delete[] text_;
}

void GameString::replaceWith(const char* text, unsigned length) {
    if (length != 0 && length == std::strlen(text_)) {
        // The same length: the block fits as it is (text may lie inside it).
        std::memmove(text_, text, length);
        return;
    }
    // Copy first: text may point into our own block.
    char* block = copyOf(text, length);
    if (text_ != kEmpty) delete[] text_;
    text_ = block;
}

GameString& GameString::assign(const GameString& other) {
    if (&other != this) replaceWith(other.text_, other.length());
    return *this;
}

const char* GameString::text() const { return text_; }

unsigned GameString::length() const { return unsigned(std::strlen(text_)); }

GameString& GameString::append(char ch) {
    if (ch == '\0') return *this;
    unsigned a = length();
    char* block = new char[a + 2];
    std::memcpy(block, text_, a);
    block[a] = ch;
    block[a + 1] = '\0';
    if (text_ != kEmpty) delete[] text_;
    text_ = block;
    return *this;
}

GameString& GameString::append(const GameString& other) {
    unsigned a = length();
    unsigned b = other.length();
    if (b == 0) return *this;
    char* block = new char[a + b + 1];
    std::memcpy(block, text_, a);
    std::memcpy(block + a, other.text_, b);  // other may be *this: text_ is still alive
    block[a + b] = '\0';
    if (text_ != kEmpty) delete[] text_;
    text_ = block;
    return *this;
}

int GameString::find(char ch, unsigned from) const {
    unsigned n = length();
    for (unsigned i = from; i < n; ++i) {
        if (text_[i] == ch) return int(i);
    }
    return -1;
}

GameString GameString::substring(unsigned from, unsigned to) const {
    unsigned n = length();
    if (from >= n || from > to) return GameString();
    unsigned last = to < n - 1 ? to : n - 1;
    return GameString(text_ + from, last - from + 1);
}

void GameString::trim(int mode, char ch) {
    if (mode != TrimLeading && mode != TrimTrailing && mode != TrimBoth) return;
    unsigned n = length();
    if (n == 0) return;
    if (mode == TrimLeading || mode == TrimBoth) {
        unsigned i = 0;
        while (i < n && text_[i] == ch) ++i;
        if (i == n) {
            replaceWith("", 0);
        } else if (i > 0) {
            replaceWith(text_ + i, n - i);
        }
    }
    n = length();
    if ((mode == TrimTrailing || mode == TrimBoth) && n > 0) {
        int j = int(n) - 1;
        while (j >= 0 && text_[j] == ch) --j;
        if (j < 0) {
            replaceWith("", 0);
        } else if (unsigned(j) < n - 1) {
            replaceWith(text_, unsigned(j) + 1);
        }
    }
}

GameString concat(const GameString& a, const GameString& b) {
    GameString result(a);
    result.append(b);
    return result;
}

GameString hexOfByte(unsigned char b) {
    GameString result(kHexDigits[b >> 4]);
    result.append(kHexDigits[b & 15]);
    return result;
}

unsigned char byteOfHex(const GameString& pair) {
    // A failed decode cannot be told from a real one by its result: "3F" also gives '?'.
    if (pair.length() < 2) return '?';
    int high = hexValue(pair.text()[0]);
    int low = hexValue(pair.text()[1]);
    if (high < 0 || low < 0) return '?';
    return (unsigned char)(high * 16 + low);
}

void xorWithKey(const unsigned char* input, unsigned char* output, unsigned n,
                const GameString& key) {
    unsigned keyLength = key.length();
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key.text());
    if (keyLength == 0) {
        for (unsigned i = 0; i < n; ++i) output[i] = input[i];
        return;
    }
    // A key's length at a time, so the key restarts without a test at every byte.
    for (unsigned i = 0; i < n; i += keyLength) {
        const unsigned m = n - i < keyLength ? n - i : keyLength;
        for (unsigned j = 0; j < m; ++j) output[i + j] = (unsigned char)(k[j] ^ input[i + j]);
    }
}

unsigned scrambleInto(const char* text, unsigned n, const GameString& key, char* hex) {
    unsigned char plain[kScrambleBuffer];
    unsigned char mixed[kScrambleBuffer];
    if (n > kScrambleBuffer) n = kScrambleBuffer;  // longer text is cut to the buffer
    std::memcpy(plain, text, n);
    xorWithKey(plain, mixed, n, key);
    // Two hex digits a byte.
    for (unsigned i = 0; i < n; ++i) {
        hex[2 * i] = kHexDigits[mixed[i] >> 4];
        hex[2 * i + 1] = kHexDigits[mixed[i] & 15];
    }
    hex[2 * n] = '\0';
    return 2 * n;
}

GameString scramble(const GameString& text, const GameString& key) {
    char hex[2 * kScrambleBuffer + 1];
    scrambleInto(text.text(), text.length(), key, hex);
    return GameString(hex);
}

// The value of each byte as a hex digit of "0123456789ABCDEF"; 0x100 for every other byte,
// so that a pair holding one comes out above 0xFF.
struct HexValues {
    unsigned short of[256];
    HexValues() {
        for (int c = 0; c < 256; ++c) of[c] = 0x100;
        for (int d = 0; d < 16; ++d)
            of[static_cast<unsigned char>(kHexDigits[d])] = (unsigned short)d;
    }
};
const HexValues kHexValues;

unsigned unscrambleInto(const char* digits, unsigned n, const GameString& key, char* text) {
    unsigned m = n / 2;
    if (m > kScrambleBuffer) m = kScrambleBuffer;  // pairs past the buffer are ignored
    // Each pair's byte ('?' for a pair that is not two digits), then the key over it: done
    // in one pass, a key's length at a time. A NUL can be no part of the text: such bytes
    // are left out, as appending one would.
    const unsigned keyLength = key.length();
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key.text());
    const unsigned char* d = reinterpret_cast<const unsigned char*>(digits);
    unsigned length = 0;
    for (unsigned i = 0; i < m;) {
        const unsigned run = keyLength == 0 ? m - i : m - i < keyLength ? m - i : keyLength;
        for (unsigned j = 0; j < run; ++j, ++i) {
            const unsigned pair = (kHexValues.of[d[2 * i]] << 4) | kHexValues.of[d[2 * i + 1]];
            unsigned char byte = pair > 0xFF ? (unsigned char)'?' : (unsigned char)pair;
            if (keyLength) byte = (unsigned char)(byte ^ k[j]);
            text[length] = char(byte);
            length += byte != 0;
        }
    }
    text[length] = '\0';
    return length;
}

GameString unscramble(const GameString& hex, const GameString& key) {
    char text[kScrambleBuffer + 1];
    unscrambleInto(hex.text(), hex.length(), key, text);
    return GameString(text);
}

GameString directoryOf(const GameString& path) {
    int n = int(path.length()) - 1;
    // Covers both the empty path (n is -1) and a path of one character (n is 0).
    if (n <= 0) return GameString("/");
    // Position 0 is not examined, so a file right under the root also gives "/".
    for (int k = n; k >= 1; --k) {
        // substring includes its end position, so the slash is kept: "/opt/game/run" gives
        // "/opt/game/".
        if (path.text()[k] == '/') return path.substring(0, unsigned(k));
    }
    return GameString("/");
}

GameString executableDirectory() {
    const std::string path = platform::executablePath();
    // A path the system did not give whole: no folder rather than a wrong one.
    if (path.empty()) return GameString("/");
    return directoryOf(GameString(path.c_str()));
}

GameString quotedPathInExecutableDirectory(const GameString& name) {
    // The folder already ends in '/', so the name is joined on directly.
    return concat(concat(concat(GameString('"'), executableDirectory()), name), GameString('"'));
}
