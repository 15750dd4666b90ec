#pragma once
// The game's own text type: a heap-held, NUL-terminated string of 8-bit characters, kept
// in a block of exactly length + 1 bytes. A NUL can never be part of the text.

enum TrimMode { TrimLeading = 0, TrimTrailing = 1, TrimBoth = 2 };

class GameString {
public:
    GameString();
    GameString(const char* text);  // null gives an empty text
    explicit GameString(char ch);
    GameString(const GameString& other);
    GameString& operator=(const GameString& other);  // same as assign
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

// The folder part of a path with its trailing '/'; "/" when there is none.
GameString directoryOf(const GameString& path);
// The running executable's folder (from /proc/self/exe); "/" when it cannot be found.
GameString executableDirectory();
// "<executable folder><name>", in double quotes.
GameString quotedPathInExecutableDirectory(const GameString& name);
