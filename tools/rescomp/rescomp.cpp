// rescomp: turns the resource script into an assembler file that embeds every resource it
// names with .incbin (so several megabytes cost the assembler a moment, not the compiler
// minutes), a C++ table that finds them by type and id, and a header that names them.
//
//   rescomp daubrix.rc resources.S resources_table.cpp resource_names.h
//
// Script lines: `ID TYPE "file" NAME [FRAMES]`, TYPE one of BITMAP, WAVE, ICON; `//` and `#`
// start comments. NAME is how the game's code calls the resource (a C++ name, each once);
// a bitmap also gives its number of frames. A bitmap is embedded in its resource form: the
// .bmp file without its 14-byte file header.
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    int id;
    std::string type;
    std::string path;
    long offset;
    std::string name;
    int frames;
};

bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool fail(const std::string& what) {
    std::fprintf(stderr, "rescomp: %s\n", what.c_str());
    return false;
}

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

long fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

bool parse(const std::string& rcPath, std::vector<Entry>& entries) {
    std::ifstream in(rcPath);
    if (!in) return fail("cannot read " + rcPath);
    const std::string base = directoryOf(rcPath);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find_first_of('#');
        if (hash != std::string::npos) line.erase(hash);
        auto slashes = line.find("//");
        if (slashes != std::string::npos) line.erase(slashes);
        std::istringstream words(line);
        Entry e;
        std::string quoted;
        if (!(words >> e.id)) continue;  // blank or comment line
        if (!(words >> e.type)) return fail(rcPath + ":" + std::to_string(lineNo) + ": no type");
        std::getline(words, quoted);
        auto open = quoted.find('"');
        auto close = quoted.rfind('"');
        if (open == std::string::npos || close == open)
            return fail(rcPath + ":" + std::to_string(lineNo) + ": no quoted file name");
        std::string name = quoted.substr(open + 1, close - open - 1);
        e.path = name.size() && name[0] == '/' ? name : base + "/" + name;
        const std::string where = rcPath + ":" + std::to_string(lineNo) + ": ";
        std::istringstream tail(quoted.substr(close + 1));
        std::string frames, extra;
        if (!(tail >> e.name) || !isIdentifier(e.name))
            return fail(where + "no name (a C++ name) after the file");
        e.frames = 0;
        if (tail >> frames) {
            char* end = nullptr;
            long n = std::strtol(frames.c_str(), &end, 10);
            if (*end || n < 1 || n > 4096)
                return fail(where + "frames must be a whole number from 1");
            e.frames = static_cast<int>(n);
        }
        if (tail >> extra) return fail(where + "unexpected " + extra);
        if (e.type != "BITMAP" && e.type != "WAVE" && e.type != "ICON")
            return fail(rcPath + ":" + std::to_string(lineNo) + ": unknown type " + e.type);
        if (e.path.find('"') != std::string::npos || e.path.find('\\') != std::string::npos)
            return fail(rcPath + ":" + std::to_string(lineNo) + ": unusable file name");
        long size = fileSize(e.path);
        if (size < 0) return fail("cannot read " + e.path);
        if (e.type == "BITMAP" && e.frames == 0) return fail(where + "a bitmap needs its frames");
        if (e.type != "BITMAP" && e.frames != 0) return fail(where + "only a bitmap has frames");
        for (const Entry& other : entries) {
            if (other.name == e.name) return fail(where + "the name " + e.name + " is taken");
            if (other.id == e.id && other.type == e.type)
                return fail(where + e.type + " " + std::to_string(e.id) + " is listed twice");
        }
        e.offset = e.type == "BITMAP" ? 14 : 0;
        if (size < e.offset) return fail(e.path + " is too short for a bitmap");
        entries.push_back(e);
    }
    return true;
}

bool writeAssembler(const std::string& path, const std::vector<Entry>& entries) {
    std::ofstream out(path);
    if (!out) return fail("cannot write " + path);
    // The file goes through the C preprocessor: WebAssembly's assembler wants a section of
    // its own for each block of data, with its size, where ELF takes one .rodata for all.
    out << "/* generated by rescomp */\n#if !defined(__wasm__)\n\t.section .rodata\n#endif\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = "daubrix_res_" + std::to_string(i);
        out << "#if defined(__wasm__)\n\t.section .rodata." << name << ",\"\",@\n#endif\n"
            << "\t.balign 16\n\t.global " << name << "\n\t.global " << name << "_end\n"
            << name << ":\n\t.incbin \"" << entries[i].path << "\", " << entries[i].offset << "\n"
            << name << "_end:\n"
            << "#if defined(__wasm__)\n\t.size " << name << ", " << name << "_end - " << name
            << "\n"
            << "\t.size " << name << "_end, 0\n#endif\n";
    }
    out << "#if !defined(__wasm__)\n\t.section .note.GNU-stack,\"\",@progbits\n#endif\n";
    return static_cast<bool>(out);
}

bool writeTable(const std::string& path, const std::vector<Entry>& entries) {
    std::ofstream out(path);
    if (!out) return fail("cannot write " + path);
    out << "// generated by rescomp\n#include \"platform/resources.h\"\n\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "extern \"C\" const unsigned char daubrix_res_" << i << "[], daubrix_res_" << i
            << "_end[];\n";
    out << "\nnamespace platform {\nconst EmbeddedResource kEmbeddedResources[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "    {ResourceType::"
            << (entries[i].type == "BITMAP" ? "Bitmap"
                : entries[i].type == "WAVE" ? "Wave"
                                            : "Icon")
            << ", " << entries[i].id << ", daubrix_res_" << i << ", daubrix_res_" << i
            << "_end},\n";
    if (entries.empty()) out << "    {ResourceType::Bitmap, -1, nullptr, nullptr},\n";
    out << "};\nconst unsigned kEmbeddedResourceCount = " << entries.size()
        << ";\n}  // namespace platform\n";
    return static_cast<bool>(out);
}

// Each resource by name: a bitmap with its frames, a sound or the icon by its id.
bool writeNames(const std::string& path, const std::vector<Entry>& entries) {
    std::ofstream out(path);
    if (!out) return fail("cannot write " + path);
    out << "// generated by rescomp from the resource script: each resource by its name\n"
           "#pragma once\n\n"
           "// A picture: its resource id and the number of frames its height is cut into.\n"
           "struct BitmapResource {\n    int id;\n    int frames;\n};\n";
    const struct {
        const char* type;
        const char* space;
    } groups[] = {{"BITMAP", "bitmaps"}, {"WAVE", "sounds"}, {"ICON", "icons"}};
    for (const auto& g : groups) {
        const bool bitmap = std::string(g.type) == "BITMAP";
        out << "\nnamespace " << g.space << " {\n";
        for (const Entry& e : entries) {
            if (e.type != g.type) continue;
            if (bitmap)
                out << "constexpr BitmapResource " << e.name << "{" << e.id << ", " << e.frames
                    << "};\n";
            else
                out << "constexpr int " << e.name << " = " << e.id << ";\n";
        }
        out << "}  // namespace " << g.space << "\n";
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: rescomp SCRIPT.rc OUT.S OUT_TABLE.cpp OUT_NAMES.h\n");
        return 2;
    }
    std::vector<Entry> entries;
    if (!parse(argv[1], entries)) return 1;
    if (!writeAssembler(argv[2], entries) || !writeTable(argv[3], entries) ||
        !writeNames(argv[4], entries))
        return 1;
    return 0;
}
