/*
 * Drives the registry table reader and writer in memory and on disk, and then keepAside(), which
 * puts a file's bytes under a second name. Most tests follow one path: build the bytes of a table,
 * hand them to parse() or load(), look up or set values, write with toText() or save(), and often
 * read the result into a second RegistryFile so that nothing remembered by the first can hide a
 * loss. The tests share only the constants and small builders at the top; each makes its own
 * objects and temporary folders, so they can run in any order.
 */
#include "platform/registry_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using platform::RegistryFile;

// The key as value() and setValue() take it, without the square brackets that surround it in the
// file. Its backslashes stand single in the file too: escaping applies to quoted names and values,
// not to key lines.
const char kKeyName[] = "HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix";
const char kHeader[] = "Windows Registry Editor Version 5.00";

// Builds a table in exactly the layout toText() writes: header, blank line, key line, then the
// values. Several tests compare a saved file with this result byte for byte, so a change of layout
// here must match the writer. With an empty argument it gives a key that holds no values.
std::string game(const std::string& values) {
    return std::string(kHeader) + "\n\n[" + kKeyName + "]\n" + values;
}

// ASCII text as UTF-16 behind its byte-order mark, with CRLF line ends: the registry
// editor's export.
std::string utf16(const std::string& text, bool littleEndian) {
    // The mark is the code unit FEFF in the chosen byte order, so FF FE announces little-endian
    // and FE FF big-endian.
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
        // The explicit length 2 is needed because one of the two bytes is NUL; built from the bare
        // literal, the string would end there. Only the CR is added here and the next line adds
        // the LF, so a little-endian line end becomes 0D 00 0A 00.
        if (c == '\n') out += littleEndian ? std::string("\r\0", 2) : std::string("\0\r", 2);
        // Widening by a zero byte is right for ASCII only. Characters beyond it have to be
        // appended as code units by the caller, as Utf16TextIsKeptAsUtf8 does.
        out += littleEndian ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
    }
    return out;
}

// Parses the bytes into a fresh registry and looks one name up under kKeyName. The result of
// parse() is dropped on purpose: some cases feed text that is refused, and they expect the lookup
// afterwards to answer Missing.
RegistryFile::ValueState valueOf(const std::string& bytes, const std::string& name,
                                 std::string& out) {
    RegistryFile file;
    file.parse(bytes);
    return file.value(kKeyName, name, out);
}

TEST(RegistryFile, ReadsStringValues) {
    // Each case looks up Rank001. NotString means the name is there but its data is no complete
    // quoted string, as with a dword or a missing closing quote; Missing means that no such entry
    // counts under the key. In the escapes case the file holds a\\b\"c\n and the value is a\b"c\n:
    // only an escaped backslash or quote is undone, while a backslash before n stays as two
    // characters.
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
        {"older header", "REGEDIT4\n\n[" + std::string(kKeyName) + "]\n\"Rank001\"=\"AB\"\n",
         RegistryFile::String, "AB"},
        {"blank lines before the header", "\n \r\n" + game("\"Rank001\"=\"AB\"\n"),
         RegistryFile::String, "AB"},
        {"utf-16 little-endian, crlf", utf16(game("\"Rank001\"=\"AB\"\n"), true),
         RegistryFile::String, "AB"},
        {"utf-16 big-endian", utf16(game("\"Rank001\"=\"AB\"\n"), false), RegistryFile::String,
         "AB"},
        {"wrong header",
         "Windows Registry Editor Version 4.00\n\n[" + std::string(kKeyName) +
             "]\n\"Rank001\"=\"AB\"\n",
         RegistryFile::Missing, ""},
        {"text before the header", "; mine\n" + game("\"Rank001\"=\"AB\"\n"), RegistryFile::Missing,
         ""},
        {"empty file", "", RegistryFile::Missing, ""},
    };
    for (const Case& c : cases) {
        // Starting with text makes the empty value case meaningful: value() has to overwrite it
        // with an empty string to pass.
        std::string out = "unchanged";
        EXPECT_EQ(valueOf(c.bytes, "Rank001", out), c.state) << c.what;
        // For the other states the text in the table is only a filler, so out is not compared.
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
        // All the texts go into one table as V0 to V8, so a badly escaped value could also damage
        // the lines after it.
        ASSERT_TRUE(file.setValue(kKeyName, "V" + std::to_string(i), texts[i]));
    }
    RegistryFile back;
    ASSERT_TRUE(back.parse(file.toText()));
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        std::string out;
        ASSERT_EQ(back.value(kKeyName, "V" + std::to_string(i), out), RegistryFile::String) << i;
        EXPECT_EQ(out, texts[i]);
    }
    // A value or name with a line break would split its entry over two lines of the file, so
    // setValue() refuses it and returns false. An empty key is refused as well.
    EXPECT_FALSE(file.setValue(kKeyName, "V", "two\nlines"));
    EXPECT_FALSE(file.setValue(kKeyName, "V\r", "x"));
    EXPECT_FALSE(file.setValue("", "V", "x"));
}

TEST(RegistryFile, KeepsWhatItDoesNotOwn) {
    // Lines that must outlive an edit of Rank001: another key with a typed value, and a comment, a
    // similar name and the default value, which all lie inside the edited key.
    const std::string foreign[] = {"[HKEY_CURRENT_USER\\Software\\Other]",
                                   "\"Colour\"=dword:00000003", "; a comment",
                                   "\"Rank011\"=\"FFFF\"", "@=\"default\""};
    // The input has CRLF line ends and the old entry sits between foreign lines, so the edit has
    // to replace one line in the middle of the key and leave its neighbours alone.
    std::string bytes = std::string(kHeader) + "\r\n\r\n" + foreign[0] + "\r\n" + foreign[1] +
                        "\r\n\r\n[" + kKeyName + "]\r\n" + foreign[2] +
                        "\r\n\"Rank001\"=\"OLD\"\r\n" + foreign[3] + "\r\n" + foreign[4] + "\r\n";
    RegistryFile file;
    ASSERT_TRUE(file.parse(bytes));
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "NEW"));
    ASSERT_TRUE(file.setValue(kKeyName, "Rank002", "TWO"));
    std::string text = file.toText();
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the header.
    EXPECT_EQ(text.rfind(std::string(kHeader) + "\n", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos) << "one kind of line end";
    // The lines came in with CRLF; finding each followed directly by a newline shows that the
    // content was kept while the line end was changed.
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

// The entries are found through an index: a key repeated further down (the last entry of a
// name counts, wherever it stands), a key written in another case, the same value name under
// other keys, and more names than the index first has room for.
TEST(RegistryFile, FindsEachEntryAmongKeysAndNames) {
    const std::string other = "[HKEY_LOCAL_MACHINE\\Software\\Other]\n";
    // Forty names, V0 to V39, each with seven times its number as value, so a lookup that lands on
    // a wrong entry shows in the text: V39 must give 273.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i * 7) + "\"\n";
    // Unlike the table in ReadsStringValues, each case names what to look up, so the case of the
    // name can differ between the file and the query, as with V39 and v39.
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
        RegistryFile::ValueState state;
        const char* text;
    } cases[] = {
        {"the key again, later",
         game("\"Rank001\"=\"A\"\n") + other + "\"Rank001\"=\"X\"\n[" + kKeyName +
             "]\n\"rank001\"=\"B\"\n",
         "Rank001", RegistryFile::String, "B"},
        {"only the other key has it", game("\"Rank002\"=\"A\"\n") + other + "\"Rank001\"=\"X\"\n",
         "Rank001", RegistryFile::Missing, ""},
        {"the key in other case",
         std::string(kHeader) +
             "\n[hkey_local_machine\\SOFTWARE\\kovrin\\daubrix]\n\"Rank001\"=\"C\"\n",
         "RANK001", RegistryFile::String, "C"},
        {"a later entry that is no string", game("\"Rank001\"=\"A\"\n\"Rank001\"=hex:01\n"),
         "Rank001", RegistryFile::NotString, ""},
        {"an escaped name", game("\"Ra\\\"nk\"=\"E\"\n"), "Ra\"nk", RegistryFile::String, "E"},
        {"the first of many", game(many), "V0", RegistryFile::String, "0"},
        {"the last of many", game(many), "v39", RegistryFile::String, "273"},
        {"none of many", game(many), "V40", RegistryFile::Missing, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(valueOf(c.bytes, c.name, out), c.state) << c.what;
        if (c.state == RegistryFile::String) {
            EXPECT_EQ(out, c.text) << c.what;
        }
    }

    // A value set goes where it is read from: over the entry that counts, or at the end of the
    // key's last place in the file; either reads back at once.
    RegistryFile file;
    // Relies on the first case staying first: its key appears twice, with Rank001 as A, then X
    // under the other key, then rank001 as B. The entry that counts is B.
    ASSERT_TRUE(file.parse(cases[0].bytes));
    // The lookup ignores case but the line is written with the name as given here, so rank001 in
    // the file becomes RANK001.
    ASSERT_TRUE(file.setValue(kKeyName, "RANK001", "NEW"));
    ASSERT_TRUE(file.setValue(kKeyName, "Rank009", "NINE"));
    std::string out;
    EXPECT_EQ(file.value(kKeyName, "Rank001", out), RegistryFile::String);
    EXPECT_EQ(out, "NEW");
    EXPECT_EQ(file.value(kKeyName, "Rank009", out), RegistryFile::String);
    EXPECT_EQ(out, "NINE");
    // The other key lies between the two places of the edited one; its entry of the same name must
    // not be touched.
    EXPECT_EQ(file.value("HKEY_LOCAL_MACHINE\\Software\\Other", "Rank001", out),
              RegistryFile::String);
    EXPECT_EQ(out, "X");
    const std::string text = file.toText();
    EXPECT_NE(text.find("\"Rank001\"=\"A\"\n"), std::string::npos) << "the earlier entry stays";
    // The two lines are searched as one piece, which proves the order as well: the replaced entry
    // stays where B was, and the new name follows it in the later section.
    EXPECT_NE(text.find("\"RANK001\"=\"NEW\"\n\"Rank009\"=\"NINE\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"rank001\"=\"B\""), std::string::npos) << text;
}

TEST(RegistryFile, AddsTheKeyWhenMissing) {
    // Nothing is parsed or loaded first: an empty registry can be written to directly, and the
    // header and key line then come from the writer.
    RegistryFile file;
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
    EXPECT_EQ(file.toText(), game("\"Rank001\"=\"AB\"\n"));
}

TEST(RegistryFile, LoadAndSaveFiles) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Neither a nor a/b exists yet, so save() has to create both.
    std::string path = folder.file("a/b/registry.reg");

    RegistryFile file;
    EXPECT_TRUE(file.load(path)) << "a missing file is an empty registry";
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(readFile(path), game("\"Rank001\"=\"AB\"\n"));
    // The finished file must stand alone: no temporary name may remain after a successful save.
    EXPECT_FALSE(exists(path + ".tmp"));
    // Folders made on the way are open to their owner only. The mode is compared whole, so group
    // or other bits would fail the test.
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
    // The filler alone is as long as the limit, so together with the table before it the file is
    // over it. The semicolons would otherwise read as a harmless comment, leaving size as the only
    // reason for refusal.
    bytes += std::string(RegistryFile::kMaxFileSize, ';');
    writeFile(path, bytes);
    RegistryFile file;
    // True here does not mean that a table was read: load() also accepts a file that is missing or
    // too big, and the registry is then empty. parse() is stricter and returns false for bytes
    // over the limit.
    EXPECT_TRUE(file.load(path));
    std::string out;
    EXPECT_EQ(file.value(kKeyName, "Rank001", out), RegistryFile::Missing);
}

TEST(RegistryFile, TellsTheFormItCameIn) {
    const std::string table = game("\"Rank001\"=\"AB\"\n");
    // OwnForm covers small differences such as CRLF, a UTF-8 mark or a leading blank line.
    // OtherForm is readable but in UTF-16 or under the older header. NotRegistry is refused by
    // parse(). Empty input counts as OwnForm, while blanks without a header do not, and a good
    // header does not help a text that is too big.
    struct Case {
        const char* what;
        std::string bytes;
        RegistryFile::Form form;
    } cases[] = {
        {"the game's own", table, RegistryFile::OwnForm},
        {"crlf", std::string(kHeader) + "\r\n\r\n[" + kKeyName + "]\r\n", RegistryFile::OwnForm},
        {"utf-8 mark", "\xEF\xBB\xBF" + table, RegistryFile::OwnForm},
        {"blank line first", "\n" + table, RegistryFile::OwnForm},
        {"empty", "", RegistryFile::OwnForm},
        {"utf-16", utf16(table, true), RegistryFile::OtherForm},
        {"REGEDIT4", "REGEDIT4\n", RegistryFile::OtherForm},
        {"utf-16 REGEDIT4", utf16("REGEDIT4\n", true), RegistryFile::OtherForm},
        {"no header", "\"Rank001\"=\"AB\"\n", RegistryFile::NotRegistry},
        {"blanks only", " \n\n", RegistryFile::NotRegistry},
        {"too big", table + std::string(RegistryFile::kMaxFileSize, ';'),
         RegistryFile::NotRegistry},
    };
    for (const Case& c : cases) {
        RegistryFile file;
        // The return value and form() must agree: parse() is false exactly when the form is
        // NotRegistry.
        EXPECT_EQ(file.parse(c.bytes), c.form != RegistryFile::NotRegistry) << c.what;
        EXPECT_EQ(file.form(), c.form) << c.what;
    }
}

TEST(RegistryFile, Utf16TextIsKeptAsUtf8) {
    // "Zoë €" then G clef (a surrogate pair), then a lone high surrogate before a quote.
    const std::vector<unsigned> units = {'Z', 'o', 0xEB, ' ', 0x20AC, 0xD834, 0xDD1E, 0xD800};
    std::string bytes =
        utf16(std::string(kHeader) + "\n\n[HKEY_CURRENT_USER\\Other]\n\"Name\"=\"", true);
    // Low byte first, matching the little-endian mark written above: 20AC goes out as AC 20.
    for (unsigned u : units) bytes += std::string{char(u & 0xFF), char(u >> 8)};
    // The helper puts a byte-order mark before whatever it converts; dropping two bytes keeps a
    // second one out of the middle of the text.
    bytes += utf16("\"\n", true).substr(2);
    RegistryFile file;
    ASSERT_TRUE(file.parse(bytes));
    std::string out;
    ASSERT_EQ(file.value("HKEY_CURRENT_USER\\Other", "Name", out), RegistryFile::String);
    // EB becomes C3 AB and 20AC becomes E2 82 AC. The pair D834 DD1E joins to one character,
    // 1D11E, in four bytes, and the lone D800 becomes the replacement character, EF BF BD.
    EXPECT_EQ(out, "Zo\xC3\xAB \xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBF\xBD");
    // Written in the game's own form, and read back the same.
    RegistryFile back;
    ASSERT_TRUE(back.parse(file.toText()));
    EXPECT_EQ(back.form(), RegistryFile::OwnForm);
    std::string again;
    ASSERT_EQ(back.value("HKEY_CURRENT_USER\\Other", "Name", again), RegistryFile::String);
    EXPECT_EQ(again, out);
}

// Leftovers of saves that were killed, and things in the temporary file's old place.
TEST(RegistryFile, NothingLeftBesideTheFileBlocksASave) {
    // Each case prepares a folder, then a save runs, then the case checks what became of its own
    // things. An ASSERT that fails inside one of these functions leaves only that function, and
    // the test goes on.
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> make;
        std::function<void(const TempFolder&)> check;
    } cases[] = {
        {"a folder at the old temporary name",
         [](const TempFolder& f) { ASSERT_EQ(mkdir(f.file("registry.reg.tmp").c_str(), 0700), 0); },
         [](const TempFolder& f) {
             struct stat st;
             EXPECT_EQ(stat(f.file("registry.reg.tmp").c_str(), &st), 0);
             EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a folder is not the game's to remove";
         }},
        {"a link at the old temporary name",
         [](const TempFolder& f) {
             writeFile(f.file("victim"), "someone's file");
             ASSERT_EQ(symlink("victim", f.file("registry.reg.tmp").c_str()), 0);
         },
         [](const TempFolder& f) {
             EXPECT_EQ(readFile(f.file("victim")), "someone's file");
             EXPECT_FALSE(exists(f.file("registry.reg.tmp")));
         }},
        {"stale temporary files",
         [](const TempFolder& f) {
             // Both a plain .tmp file and one with a dash and six characters count as leftovers
             // and are removed by the save.
             writeFile(f.file("registry.reg.tmp"), "half a tab");
             writeFile(f.file("registry.reg.tmp-a1B2c3"), "half a tab");
         },
         [](const TempFolder& f) {
             EXPECT_FALSE(exists(f.file("registry.reg.tmp")));
             EXPECT_FALSE(exists(f.file("registry.reg.tmp-a1B2c3")));
         }},
        {"names that only look alike",
         [](const TempFolder& f) {
             // A suffix of four characters does not fit the pattern of the temporary names, so
             // this file must survive.
             writeFile(f.file("registry.reg.tmp-mine"), "kept");
             writeFile(f.file("registry.reg.bak"), "kept");
         },
         [](const TempFolder& f) {
             EXPECT_EQ(readFile(f.file("registry.reg.tmp-mine")), "kept");
             EXPECT_EQ(readFile(f.file("registry.reg.bak")), "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the leftovers of one from helping or blocking the next.
        TempFolder folder;
        c.make(folder);
        RegistryFile file;
        ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
        int error = 0;
        ASSERT_TRUE(file.save(folder.file("registry.reg"), &error)) << strerror(error);
        EXPECT_EQ(readFile(folder.file("registry.reg")), game("\"Rank001\"=\"AB\"\n"));
        c.check(folder);
        // A second save finds its own temporary names free again.
        ASSERT_TRUE(file.save(folder.file("registry.reg")));
    }
}

TEST(RegistryFile, SavesThroughSymbolicLinks) {
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.file("mine").c_str(), 0700), 0);
    // The file sits one folder down so that the relative links, which start with .., are resolved
    // from the folder that holds the link. Resolving them from the working directory would miss
    // the target.
    const std::string reg = folder.file("data/registry.reg");
    ASSERT_EQ(mkdir(folder.file("data").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string link;    // where registry.reg points
        std::string target;  // the file that must receive the table
    } cases[] = {
        {"absolute", folder.file("mine/table.reg"), folder.file("mine/table.reg")},
        {"relative", "../mine/rel.reg", folder.file("mine/rel.reg")},
        {"to a file not made yet", "../mine/new.reg", folder.file("mine/new.reg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // symlink() fails when the name exists, so the link of the round before has to go. In the
        // first round there is none, and the failure is ignored.
        unlink(reg.c_str());
        // The last case leaves its target out, so the link leads to nothing: load() must take that
        // as a missing file, and save() must create the target.
        if (std::string(c.what) != "to a file not made yet") writeFile(c.target, game(""));
        ASSERT_EQ(symlink(c.link.c_str(), reg.c_str()), 0);
        RegistryFile file;
        ASSERT_TRUE(file.load(reg));
        ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
        ASSERT_TRUE(file.save(reg));
        struct stat st;
        // lstat() looks at the link itself. A save that renamed its new file over the link would
        // leave a regular file here and the real target unchanged.
        ASSERT_EQ(lstat(reg.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(readFile(c.target), game("\"Rank001\"=\"AB\"\n"));
    }
    // The clean-up of what a killed save left is the data folder's alone: beside the file a
    // link leads to, names like its temporary ones are the owner's own files.
    unlink(reg.c_str());
    ASSERT_EQ(symlink(folder.file("mine/notes").c_str(), reg.c_str()), 0);
    writeFile(folder.file("mine/notes"), game(""));
    // Both names fit the patterns that NothingLeftBesideTheFileBlocksASave expects to be removed,
    // one plain and one with six characters; only the folder they lie in protects them.
    const char* const theirs[] = {"mine/notes.tmp", "mine/notes.tmp-123456"};
    for (const char* name : theirs) writeFile(folder.file(name), "the player's own");
    {
        RegistryFile file;
        ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
        ASSERT_TRUE(file.save(reg));
        EXPECT_EQ(readFile(folder.file("mine/notes")), game("\"Rank001\"=\"AB\"\n"));
    }
    for (const char* name : theirs)
        EXPECT_EQ(readFile(folder.file(name)), "the player's own") << name;

    // Links that lead round in a circle: nothing can be saved, and the save says why.
    unlink(reg.c_str());
    // The link names itself, the smallest possible circle, so following it never reaches a file.
    ASSERT_EQ(symlink("registry.reg", reg.c_str()), 0);
    RegistryFile file;
    int error = 0;
    EXPECT_FALSE(file.save(reg, &error));
    EXPECT_EQ(error, ELOOP);
}

TEST(RegistryFile, SaveKeepsTheFilePermissions) {
    TempFolder folder;
    const std::string reg = folder.file("registry.reg");
    writeFile(reg, game(""));
    // Set explicitly, so the expected mode does not depend on the umask. It also differs from a
    // private 0600, which a replacement file made under a temporary name could otherwise bring
    // with it.
    ASSERT_EQ(chmod(reg.c_str(), 0644), 0);
    RegistryFile file;
    ASSERT_TRUE(file.setValue(kKeyName, "Rank001", "AB"));
    ASSERT_TRUE(file.save(reg));
    struct stat st;
    ASSERT_EQ(stat(reg.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(RegistryFile, SaveAndLoadSayWhyTheyFailed) {
    TempFolder folder;
    writeFile(folder.file("plain"), "a file");
    ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0700), 0);
    RegistryFile file;
    int error = 0;
    // A regular file stands where a folder is needed. The save must report that and must not clear
    // the file out of the way.
    EXPECT_FALSE(file.save(folder.file("plain/registry.reg"), &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_EQ(readFile(folder.file("plain")), "a file");
    EXPECT_FALSE(file.load(folder.file("folder"), &error));
    EXPECT_EQ(error, EISDIR);
    // The same path that cannot be saved to loads as an empty registry, so a successful load does
    // not promise that a save will work.
    EXPECT_TRUE(file.load(folder.file("plain/registry.reg"), &error)) << "cannot exist: missing";
}

TEST(KeepAside, KeepsTheBytesUnderANameOfTheirOwn) {
    // The length is given because of the NUL after the first two bytes; without it the string
    // would stop there, and a copy cut short at a NUL would go unnoticed.
    const std::string bytes = std::string("\xFF\xFE\0old table", 13);
    // The first free name is taken: .bak, then .bak.1, then .bak.2. Names already in use keep
    // their bytes.
    struct Case {
        const char* what;
        std::vector<std::string> taken;  // names in use before
        const char* expected;            // the name the bytes go to
    } cases[] = {
        {"first", {}, "registry.reg.bak"},
        {"taken", {"registry.reg.bak"}, "registry.reg.bak.1"},
        {"more taken", {"registry.reg.bak", "registry.reg.bak.1"}, "registry.reg.bak.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeFile(folder.file("registry.reg"), bytes);
        for (const std::string& name : c.taken) writeFile(folder.file(name), "earlier " + name);
        std::string aside;
        int error = 0;
        ASSERT_TRUE(platform::keepAside(folder.file("registry.reg"), aside, &error))
            << strerror(error);
        EXPECT_EQ(aside, folder.file(c.expected));
        EXPECT_EQ(readFile(aside), bytes);
        // The original stays in place: keeping aside adds a name or a copy and does not move the
        // file.
        EXPECT_EQ(readFile(folder.file("registry.reg")), bytes);
        for (const std::string& name : c.taken)
            EXPECT_EQ(readFile(folder.file(name)), "earlier " + name);
    }
    // The same bytes kept before (by a save that then failed): that copy, not another.
    {
        TempFolder folder;
        writeFile(folder.file("registry.reg"), bytes);
        // With .bak holding other bytes, the first call goes to .bak.1. The second must look past
        // .bak, find its own bytes in .bak.1 and return that name instead of starting .bak.2.
        writeFile(folder.file("registry.reg.bak"), "something else");
        std::string first, second;
        ASSERT_TRUE(platform::keepAside(folder.file("registry.reg"), first));
        ASSERT_TRUE(platform::keepAside(folder.file("registry.reg"), second));
        EXPECT_EQ(first, folder.file("registry.reg.bak.1"));
        EXPECT_EQ(second, first);
        EXPECT_FALSE(exists(folder.file("registry.reg.bak.2")));
        // A copy (not a second name) with equal bytes counts too.
        ASSERT_EQ(unlink(first.c_str()), 0);
        writeFile(first, bytes);
        ASSERT_TRUE(platform::keepAside(folder.file("registry.reg"), second));
        EXPECT_EQ(second, first);
    }
    // No file, nothing to keep.
    TempFolder empty;
    // Starts non-empty to show that the call clears it: true with an empty name tells the caller
    // there was nothing to keep.
    std::string aside = "x";
    EXPECT_TRUE(platform::keepAside(empty.file("registry.reg"), aside));
    EXPECT_EQ(aside, "");
}

TEST(KeepAside, ThroughALinkKeepsWhatItLeadsTo) {
    TempFolder folder;
    writeFile(folder.file("mine.reg"), "the player's own");
    ASSERT_EQ(symlink("mine.reg", folder.file("registry.reg").c_str()), 0);
    std::string aside;
    ASSERT_TRUE(platform::keepAside(folder.file("registry.reg"), aside));
    struct stat st;
    // stat() would follow a link and report a regular file either way; only lstat() shows whether
    // the kept name is itself a link.
    ASSERT_EQ(lstat(aside.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the bytes, not a second link";
    EXPECT_EQ(readFile(aside), "the player's own");
}

// Where a second name cannot be given (the file lies on another file system) the bytes are
// copied. Runs where the temp folder and /dev/shm are two file systems.
TEST(KeepAside, CopiesAcrossFileSystems) {
    TempFolder folder;
    struct stat a, b;
    // Equal device numbers mean one file system, where a second name could be given and the
    // copying would not be tested, so the test is skipped.
    if (stat(folder.path().c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // A writable array, since mkstemp() replaces the X characters in place; the finished path is
    // then used for the link and the removal.
    char pattern[] = "/dev/shm/daubrix-aside-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "elsewhere", 9), 9);
    close(fd);
    ASSERT_EQ(symlink(pattern, folder.file("registry.reg").c_str()), 0);
    std::string aside;
    int error = 0;
    // From here on the checks are expectations, not assertions, so a failure still reaches the
    // unlink below. The file lies outside the temporary folder and has to be removed by hand.
    EXPECT_TRUE(platform::keepAside(folder.file("registry.reg"), aside, &error)) << strerror(error);
    EXPECT_EQ(aside, folder.file("registry.reg.bak"));
    EXPECT_EQ(readFile(aside), "elsewhere");
    unlink(pattern);
}

TEST(RegistryFile, Garbage) {
    // Deterministic noise, NULs included, behind a good header and a good key.
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = game("");
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char pool[] = "\"=\\[]\n\r\0abR1;:";
            // About two bytes in three come from the characters that matter to the parser, the
            // rest are arbitrary. sizeof counts the literal's closing NUL as well, so NUL can be
            // picked from two places in the pool.
            bytes += (seed >> 16) % 3 ? pool[(seed >> 8) % (sizeof pool)] : char(seed >> 24);
        }
        RegistryFile file;
        file.parse(bytes);
        RegistryFile again;
        // The first text may differ from the noise, for instance in its line ends, so it is not
        // compared with the input. What must hold is that the writer's output is always readable
        // and that a second pass changes nothing.
        ASSERT_TRUE(again.parse(file.toText()));
        EXPECT_EQ(again.toText(), file.toText()) << "what is kept is kept as it is";
    }
}

}  // namespace
