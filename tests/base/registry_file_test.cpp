#include "platform/registry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "temp_folder.h"

namespace {

using platform::RegistryFile;

const char kKeyName[] = "HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix";
const char kHeader[] = "Windows Registry Editor Version 5.00";

std::string game(const std::string& values) {
    return std::string(kHeader) + "\n\n[" + kKeyName + "]\n" + values;
}

RegistryFile::ValueState valueOf(const std::string& bytes, const std::string& name,
                                 std::string& out) {
    RegistryFile file;
    file.parse(bytes);
    return file.value(kKeyName, name, out);
}

TEST(RegistryFile, ReadsStringValues) {
    struct Case {
        const char* what;
        std::string bytes;
        RegistryFile::ValueState state;
        const char* text;
    } cases[] = {
        {"plain", game("\"Rank001\"=\"ABCD\"\n"), RegistryFile::String, "ABCD"},
        {"crlf", std::string(kHeader) + "\r\n\r\n[" + kKeyName + "]\r\n\"Rank001\"=\"AB\"\r\n",
         RegistryFile::String, "AB"},
        {"no final newline", game("\"Rank001\"=\"AB\""), RegistryFile::String, "AB"},
        {"escapes", game("\"Rank001\"=\"a\\\\b\\\"c\\n\"\n"), RegistryFile::String, "a\\b\"c\\n"},
        {"empty value", game("\"Rank001\"=\"\"\n"), RegistryFile::String, ""},
        {"blanks around =", game("\"Rank001\" = \"AB\" \n"), RegistryFile::String, "AB"},
        {"other case", game("\"rANK001\"=\"AB\"\n"), RegistryFile::String, "AB"},
        {"utf-8 mark", "\xEF\xBB\xBF" + game("\"Rank001\"=\"AB\"\n"), RegistryFile::String, "AB"},
        {"last one counts", game("\"Rank001\"=\"A\"\n\"Rank001\"=\"B\"\n"), RegistryFile::String,
         "B"},
        {"dword", game("\"Rank001\"=dword:00000001\n"), RegistryFile::NotString, ""},
        {"truncated", game("\"Rank001\"=\"ABC"), RegistryFile::NotString, ""},
        {"text after the value", game("\"Rank001\"=\"AB\"x\n"), RegistryFile::NotString, ""},
        {"missing", game("\"Rank002\"=\"AB\"\n"), RegistryFile::Missing, ""},
        {"other key",
         std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Rank001\"=\"AB\"\n",
         RegistryFile::Missing, ""},
        {"before any key", std::string(kHeader) + "\n\"Rank001\"=\"AB\"\n", RegistryFile::Missing,
         ""},
        {"wrong header", "REGEDIT4\n\n[" + std::string(kKeyName) + "]\n\"Rank001\"=\"AB\"\n",
         RegistryFile::Missing, ""},
        {"empty file", "", RegistryFile::Missing, ""},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(valueOf(c.bytes, "Rank001", out), c.state) << c.what;
        if (c.state == RegistryFile::String) {
            EXPECT_EQ(out, c.text) << c.what;
        }
    }
}

TEST(RegistryFile, ValuesSurviveWritingAndReading) {
    const std::string texts[] = {"",      "ABC",     "a\\b",
                                 "\\",    "\"",      "\\\"",
                                 "end\\", "x=\"y\"", std::string("\x01\x7F\xFF high")};
    RegistryFile file;
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        ASSERT_TRUE(file.setValue(kKeyName, "V" + std::to_string(i), texts[i]));
    }
    RegistryFile back;
    ASSERT_TRUE(back.parse(file.toText()));
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        std::string out;
        ASSERT_EQ(back.value(kKeyName, "V" + std::to_string(i), out), RegistryFile::String) << i;
        EXPECT_EQ(out, texts[i]);
    }
    EXPECT_FALSE(file.setValue(kKeyName, "V", "two\nlines"));
    EXPECT_FALSE(file.setValue(kKeyName, "V\r", "x"));
    EXPECT_FALSE(file.setValue("", "V", "x"));
}

TEST(RegistryFile, KeepsWhatItDoesNotOwn) {
    const std::string foreign[] = {"[HKEY_CURRENT_USER\\Software\\Other]",
                                   "\"Colour\"=dword:00000003", "; a comment",
                                   "\"Rank011\"=\"FFFF\"", "@=\"default\""};
    std::string bytes = std::string(kHeader) + "\r\n\r\n" + foreign[0] + "\r\n" + foreign[1] +
                        "\r\n\r\n[" + kKeyName + "]\r\n" + foreign[2] +
                        "\r\n\"Rank001\"=\"OLD\"\r\n" + foreign[3] + "\r\n" + foreign[4] + "\r\n";
    RegistryFile file;
    ASSERT_TRUE(file.parse(bytes));
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "NEW"));
    ASSERT_TRUE(file.setValue(kKeyName, "Rank002", "TWO"));
    std::string text = file.toText();
    EXPECT_EQ(text.rfind(std::string(kHeader) + "\n", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos) << "one kind of line end";
    for (const std::string& line : foreign)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
    EXPECT_EQ(text.find("OLD"), std::string::npos);

    RegistryFile back;
    ASSERT_TRUE(back.parse(text));
    std::string out;
    EXPECT_EQ(back.value(kKeyName, "Rank001", out), RegistryFile::String);
    EXPECT_EQ(out, "NEW");
    EXPECT_EQ(back.value(kKeyName, "Rank002", out), RegistryFile::String);
    EXPECT_EQ(out, "TWO");
    EXPECT_EQ(back.value("HKEY_CURRENT_USER\\Software\\Other", "Colour", out),
              RegistryFile::NotString);
}

TEST(RegistryFile, AddsTheKeyWhenMissing) {
    RegistryFile file;
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
    EXPECT_EQ(file.toText(), game("\"Rank001\"=\"AB\"\n"));
}

TEST(RegistryFile, LoadAndSaveFiles) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string path = folder.file("a/b/registry.reg");

    RegistryFile file;
    EXPECT_TRUE(file.load(path)) << "a missing file is an empty registry";
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(readFile(path), game("\"Rank001\"=\"AB\"\n"));
    EXPECT_FALSE(exists(path + ".tmp"));
    for (const char* dir : {"a", "a/b"}) {
        struct stat st;
        ASSERT_EQ(stat(folder.file(dir).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }

    RegistryFile back;
    ASSERT_TRUE(back.load(path));
    std::string out;
    EXPECT_EQ(back.value(kKeyName, "Rank001", out), RegistryFile::String);
    EXPECT_EQ(out, "AB");

    EXPECT_FALSE(back.load(folder.path())) << "a folder is not a readable file";
}

TEST(RegistryFile, TooBigIsNotARegistry) {
    TempFolder folder;
    std::string path = folder.file("registry.reg");
    std::string bytes = game("\"Rank001\"=\"AB\"\n");
    bytes += std::string(RegistryFile::kMaxFileSize, ';');
    writeFile(path, bytes);
    RegistryFile file;
    EXPECT_TRUE(file.load(path));
    std::string out;
    EXPECT_EQ(file.value(kKeyName, "Rank001", out), RegistryFile::Missing);
}

TEST(RegistryFile, Garbage) {
    // Deterministic noise, NULs included, behind a good header and a good key.
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = game("");
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char pool[] = "\"=\\[]\n\r\0abR1;:";
            bytes += (seed >> 16) % 3 ? pool[(seed >> 8) % (sizeof pool)] : char(seed >> 24);
        }
        RegistryFile file;
        file.parse(bytes);
        RegistryFile again;
        ASSERT_TRUE(again.parse(file.toText()));
        EXPECT_EQ(again.toText(), file.toText()) << "what is kept is kept as it is";
    }
}

}  // namespace
