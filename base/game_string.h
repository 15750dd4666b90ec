#pragma once
// The game's own text type: a heap-held, NUL-terminated string of 8-bit characters, kept
// in a block of exactly length + 1 bytes. A NUL can never be part of the text. An empty text
// holds no block of its own (it points at one shared empty text), and a change that keeps
// the length is made in the block it has.

enum TrimMode { TrimLeading = 0, TrimTrailing = 1, TrimBoth = 2 };

class GameString {
public:
    GameString();
    GameString(const char* text);  // null gives an empty text
    explicit GameString(char ch);
    GameString(const GameString& other);
    GameString(GameString&& other) noexcept;         // takes other's block; other becomes empty
    GameString& operator=(const GameString& other);  // same as assign
    GameString& operator=(GameString&& other) noexcept;
    virtual ~GameString();

    GameString& assign(const GameString& other);
    const char* text() const;  // never null
    unsigned length() const;
    GameString& append(char ch);  // appending NUL changes nothing
    GameString& append(const GameString& other);
    // Index of the first ch at or after from; -1 when from >= length or there is none.
    int find(char ch, unsigned from) const;
    // Positions from..to inclusive that lie inside the text; empty when from >= length or from >
    // to.
    GameString substring(unsigned from, unsigned to) const;
    // Removes every ch from the start, the end or both (TrimMode); other modes change nothing.
    void trim(int mode, char ch);

private:
    GameString(const char* text, unsigned length);  // exactly `length` bytes, holding no NUL
    void replaceWith(const char* text, unsigned length);

    char* text_;
};

GameString concat(const GameString& a, const GameString& b);

// Two upper-case hex digits, high first.
GameString hexOfByte(unsigned char b);
// The value of two upper-case hex digits; '?' when either is not one.
unsigned char byteOfHex(const GameString& pair);
// output[i] = key[i mod key length] ^ input[i]; an empty key copies the input.
void xorWithKey(const unsigned char* input, unsigned char* output, unsigned n,
                const GameString& key);

// The ranking table's stored form: text xor key, hex-encoded. Both work in 256-byte
// buffers: scramble takes at most the first 256 characters, unscramble the first 256 pairs.
GameString scramble(const GameString& text, const GameString& key);
GameString unscramble(const GameString& hex, const GameString& key);
// The same into a buffer of the caller's: scrambleInto writes the 2n hex digits of the first
// n <= 256 characters of text and a NUL into hex (at least 513 bytes); unscrambleInto writes
// the text of the first 256 pairs of the n characters of hex and a NUL into text (at least
// 257 bytes). Both answer the length written.
unsigned scrambleInto(const char* text, unsigned n, const GameString& key, char* hex);
unsigned unscrambleInto(const char* hex, unsigned n, const GameString& key, char* text);

// The folder part of a path with its trailing '/'; "/" when there is none.
GameString directoryOf(const GameString& path);
// The running executable's folder (from /proc/self/exe); "/" when it cannot be found.
GameString executableDirectory();
// "<executable folder><name>", in double quotes.
GameString quotedPathInExecutableDirectory(const GameString& name);
