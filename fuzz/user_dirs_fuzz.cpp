// The user-dirs.dirs reader on arbitrary bytes: what it answers is empty or an absolute path
// (a $HOME one with the home folder put in), never one with a quote in it, and the same
// text with a valid line added at the end answers that line.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "platform/user_folders.h"

namespace {

const std::string kName = "XDG_PICTURES_DIR";
const std::string kHomes[] = {"/home/ann", ""};
const std::string kLast = "\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    text.reserve(size + kLast.size());  // one block for the text and the line added below
    text.assign(reinterpret_cast<const char*>(data), size);
    for (const std::string& home : kHomes) {
        const std::string dir = platform::userDirFromText(text, kName, home);
        if (!dir.empty() && dir[0] != '/') abort();
        if (dir.find('"') != std::string::npos) abort();
    }
    text += kLast;
    const std::string last = platform::userDirFromText(text, kName, kHomes[0]);
    if (last != "/home/ann/Shots") abort();
    return 0;
}
