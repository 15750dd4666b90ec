// The user-dirs.dirs reader on arbitrary bytes: what it answers is empty or an absolute path
// (a $HOME one with the home folder put in), never one with a quote in it, and the same
// text with a valid line added at the end answers that line.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "platform/user_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* home : {"/home/ann", ""}) {
        const std::string dir = platform::userDirFromText(text, "XDG_PICTURES_DIR", home);
        if (!dir.empty() && dir[0] != '/') abort();
        if (dir.find('"') != std::string::npos) abort();
    }
    const std::string last = platform::userDirFromText(
        text + "\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n", "XDG_PICTURES_DIR", "/home/ann");
    if (last != "/home/ann/Shots") abort();
    return 0;
}
