// The registry file reader on arbitrary bytes, read the way the ranking table reads it.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/registry_key.h"
#include "platform/registry_file.h"

namespace {

const char kKeyName[] = "HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix";

std::string folder() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/daubrix-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        dir = pattern;
        platform::setRegistryDirectory(dir);
        atexit([] {
            unlink((dir + "/registry.reg").c_str());
            rmdir(dir.c_str());
        });
    }
    return dir;
}

std::string rank(unsigned n) {
    char name[16];
    snprintf(name, sizeof name, "Rank%03u", n);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // Through the file, as the game reads it.
    std::string path = folder() + "/registry.reg";
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) abort();
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    RegistryKey key;
    key.open(RegistryLocalMachine, GameString("Software\\Kovrin\\Daubrix"));
    for (unsigned n = 1; n <= 11; ++n) {
        GameString text;
        if (key.readString(GameString(rank(n).c_str()), text) && text.length() > 255) abort();
    }
    key.close();  // nothing written, nothing saved

    // What the file holds must read the same after it is written out again.
    platform::RegistryFile first;
    first.parse(bytes);
    first.setValue(kKeyName, "Rank001", bytes.substr(0, 40).c_str());
    platform::RegistryFile second;
    if (!second.parse(first.toText())) abort();
    for (unsigned n = 1; n <= 11; ++n) {
        std::string a, b;
        if (first.value(kKeyName, rank(n), a) != second.value(kKeyName, rank(n), b) || a != b)
            abort();
    }
    return 0;
}
