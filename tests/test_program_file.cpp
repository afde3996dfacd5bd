// Reading and writing program files, and the names derived from them.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Reads with a plain stream and not with the functions under test, so a fault in those cannot hide
// itself. A file that cannot be opened gives an empty string and no error, which is why the write
// tests also look at Names() or compare with text that is not empty.
std::string ReadRaw(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Puts the bytes down as given and truncates what was there. The stream closes when the function
// returns, so the bytes are in the file before the code under test opens it.
void WriteRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every byte value except the two line-end characters.
std::string AllBytesButLineEnds() {
    std::string bytes;
    // The counter is an int because a one-byte counter could never reach 256 and the loop would
    // not end. The result has 254 bytes, the zero byte first.
    for (int c = 0; c < 256; ++c) {
        if (c != '\r' && c != '\n') {
            bytes += static_cast<char>(c);
        }
    }
    return bytes;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ProgramFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
        // holds the real name only after the call. folder_ is therefore set last.
        std::string pattern = (fs::temp_directory_path() / "velmora-program-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // The owner's rights are added back first: a test that stops while the folder is read-only
    // would otherwise leave files that remove_all may not delete. Errors go to a code that nobody
    // reads, so that cleaning up does not throw.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }

    // Joins the text only and creates nothing; the name may hold a slash, as in "missing/out.ngc".
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // The names in the folder, sorted: shows that no temporary file was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Lists one level and does not go into folders, so a folder "out.ngc" with a file inside
        // counts as the single name "out.ngc".
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives its entries in no set order; without sorting, comparing with
        // a fixed list would depend on the file system.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Splitting text into lines

// One byte at a time, as the rule says: the reference for the splitter, which looks at many.
std::vector<std::string> LinesOneByteAtATime(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        // CR LF counts as one line end, so the LF is stepped over here. LF CR is not such a pair:
        // "\n\r" passes through the push above twice and gives two empty lines.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    // What follows the last line end is a line only if it has bytes: "a\n" gives one line, "a\n\n"
    // gives "a" and an empty one, and an empty text gives none.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Breaks at every place of an eight-byte word, among bytes that differ from CR and LF by one bit
// (and bytes of zero, whose borrows could mark a place wrongly), in texts of every length.
TEST(SplitLines, FindsEveryBreakAmongBytesNearCrAndLf) {
    const char alphabet[] = {'a',    '\r',   '\n',   '\x8a', '\x8d', '\x0b',
                             '\x0c', '\x09', '\x0f', '\x00', '\x2a', 'Z'};
    // A fixed seed, so that a text that fails comes up again on the next run.
    std::mt19937 random(1729);
    // The array has no closing zero, so sizeof is the count of its entries, 12, and the indices
    // run from 0 to 11. Two of the twelve are CR and LF, so about one byte in six can end a line.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    // Up to 70 bytes: eight whole eight-byte words and a rest of six, and also texts shorter than
    // one word.
    std::uniform_int_distribution<std::size_t> lengthOf(0, 70);
    for (int round = 0; round < 20000; ++round) {
        std::string text(lengthOf(random), 'a');
        for (char& c : text) {
            c = alphabet[pick(random)];
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        ASSERT_EQ(SplitLines(text), LinesOneByteAtATime(text));
    }
    // After the dense random texts, a single line end in plain text, at each place in turn. The
    // break replaces one character, so "\r\n" makes the text one byte longer; at place 7 its CR is
    // the last byte of the first eight and its LF the first of the next.
    for (std::size_t length = 0; length < 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char* breakText : {"\n", "\r", "\r\n"}) {
                std::string text(length, 'x');
                text.replace(at, 1, breakText);
                SCOPED_TRACE(::testing::PrintToString(text));
                ASSERT_EQ(SplitLines(text), LinesOneByteAtATime(text));
            }
        }
    }
}

// Two line ends of each kind at every pair of places in texts up to 24 bytes long (at the very
// end too), among bytes that are CR or LF but for one bit or the high bit: the views must match
// the lines found a byte at a time.
TEST(SplitLines, FindsTwoBreaksAtEveryPairOfPlacesAmongNearMisses) {
    const char fillers[] = {'a', '\x8A', '\x8D', '\xD8', '\xFA', '\x0B', '\x0C', '\x0E', '\0'};
    const char* const breaks[] = {"\n", "\r", "\r\n"};
    for (std::size_t length = 0; length <= 24; ++length) {
        for (const char filler : fillers) {
            for (std::size_t first = 0; first <= length; ++first) {
                // Starting at first lets both breaks fall on the same place and touch. A "\r"
                // followed there by a "\n" then becomes one CR LF, and the reference has to be
                // asked how many lines that makes.
                for (std::size_t second = first; second <= length; ++second) {
                    for (const char* firstBreak : breaks) {
                        for (const char* secondBreak : breaks) {
                            std::string text(length, filler);
                            // The later place is filled first, because an insertion moves
                            // everything behind it. With two fillers, first 0 and second 2, "aa"
                            // becomes "aa\n" and then "\raa\n"; the other way round the second
                            // break would land one or two bytes too early.
                            text.insert(second, secondBreak);
                            text.insert(first, firstBreak);
                            const std::vector<std::string> expected = LinesOneByteAtATime(text);
                            std::vector<std::string_view> views;
                            AppendLineViews(text, views);
                            // A bare comparison, so that the text is turned into a message only on
                            // a mismatch: the loops come here 236,925 times (2,925 length and
                            // place combinations, 9 fillers, 9 pairs of breaks). std::equal gets
                            // both ends of both ranges, so a differing number of lines counts as a
                            // mismatch too.
                            if (SplitLines(text) != expected ||
                                !std::equal(views.begin(), views.end(), expected.begin(), expected.end())) {
                                FAIL() << ::testing::PrintToString(text);
                            }
                        }
                    }
                }
            }
        }
    }
}

// The expected lines are written out by hand here, so the rule is also checked without the
// byte-by-byte reference, which could share a mistake with the splitter.
TEST(SplitLines, EndsALineAtCrLfLfOrCr) {
    using std::string_literals::operator""s;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Texts with a zero byte carry the s suffix; made from a plain literal, the string would end
    // at the first zero and the case would test less than it shows.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"", {}},
        {"\r\n", {""}},
        {"\n", {""}},
        {"\r", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r", {"", ""}},  // LF then CR: two line ends, not one
        {"\r\r\n", {"", ""}},
        {"\n\n\na", {"", "", "", "a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {" G1 X1 \t\r\n", {" G1 X1 \t"}},
        {"a\0b\r\n\0"s, {"a\0b"s, "\0"s}},
        {"\x80\xff\xe9\r\n\xc3\xa9", {"\x80\xff\xe9", "\xc3\xa9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "text of " << c.text.size() << " bytes: " << ::testing::PrintToString(c.text));
        EXPECT_EQ(SplitLines(c.text), c.lines);
        // The same lines as views into the text, after the lines already listed.
        std::vector<std::string_view> views = {"already there"};
        // The list starts with one entry because AppendLineViews must add to what it is given and
        // not clear it; the lines are thus found from index 1 on.
        AppendLineViews(c.text, views);
        ASSERT_EQ(views.size(), c.lines.size() + 1);
        EXPECT_EQ(views[0], "already there");
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            EXPECT_EQ(views[k + 1], c.lines[k]);
            // A view with bytes must point into the text itself and not at a copy. For an empty
            // view the address is left open, as there is nothing to read there.
            EXPECT_TRUE(views[k + 1].empty() || (views[k + 1].data() >= c.text.data() &&
                                                 views[k + 1].data() < c.text.data() + c.text.size()));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(ProgramFileTest, ReadsEveryByteOfEveryLine) {
    const std::string bytes = AllBytesButLineEnds();
    // The tail "\n\rlast" holds three cases: the LF ends the second copy, the CR alone ends an
    // empty line, and "last" has no line end at all. That makes four lines.
    WriteRaw(PathOf("in.ngc"), bytes + "\r\n" + bytes + "\n\rlast");
    // The raw read must keep the line ends as they stand; splitting is a separate step.
    EXPECT_EQ(ReadFileBytes(PathOf("in.ngc")), bytes + "\r\n" + bytes + "\n\rlast");
    EXPECT_EQ(ReadProgramFile(PathOf("in.ngc")), (std::vector<std::string>{bytes, bytes, "", "last"}));
}

TEST_F(ProgramFileTest, ReadsAnEmptyFileAsNoLines) {
    WriteRaw(PathOf("empty.ngc"), "");
    EXPECT_TRUE(ReadProgramFile(PathOf("empty.ngc")).empty());
}

TEST_F(ProgramFileTest, ReadsALargeFileWhole) {
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        // Appended, not `"N" + std::to_string(i)`: GCC 12 at -O3 takes that for an overlapping copy.
        lines.push_back(std::string("N").append(std::to_string(i)) + " G1 X" + std::to_string(i % 97) +
                        ".125");
        // Both kinds of line end are mixed in one file, and the lines differ in length, so breaks
        // fall at shifting offsets. For i = 100 the line is "N100 G1 X3.125", ended by CR LF,
        // since 100 % 3 is 1.
        bytes += lines.back() + (i % 3 == 0 ? "\n" : "\r\n");
    }
    WriteRaw(PathOf("big.ngc"), bytes);
    EXPECT_EQ(ReadProgramFile(PathOf("big.ngc")), lines);
}

// Past a few megabytes the buffers are filled after the advice of util/LargeBuffer.h: the bytes
// and the lines must come out as they went in all the same.
TEST_F(ProgramFileTest, ReadsAFileOfManyMegabytesByteForByte) {
    std::mt19937 random(31);
    std::uniform_int_distribution<int> byteOf(0, 255);
    // One byte more than a multiple of eight, so the text does not end on a word boundary.
    std::string bytes(6'500'001, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byteOf(random));
    }
    WriteRaw(PathOf("big.ngc"), bytes);
    const std::string read = ReadFileBytes(PathOf("big.ngc"));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes of random
    // bytes, on a failure.
    EXPECT_TRUE(read == bytes);
    std::vector<std::string_view> views;
    AppendLineViews(read, views);
    // Split from the bytes that were written, not from those read back. The views point into read,
    // which has to stay alive and unchanged until the comparison is done.
    const std::vector<std::string> lines = SplitLines(bytes);
    // This has to stop the test when the counts differ: the std::equal below gets no end for the
    // second range and would run past it if there were fewer lines than views.
    ASSERT_EQ(views.size(), lines.size());
    EXPECT_TRUE(std::equal(views.begin(), views.end(), lines.begin()));
}

TEST_F(ProgramFileTest, ReadingAMissingFileOrAFolderFailsNamingIt) {
    // Three ways to fail: no such file, no such folder on the way, and a folder in place of a
    // file. On Linux the last can be opened for reading and fails only when bytes are asked for,
    // so checking the open alone is not enough.
    const std::string names[] = {PathOf("missing.ngc"), PathOf("no/such/folder/x.ngc"), folder_.string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        try {
            ReadProgramFile(name);
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining names
            // are still tried.
            ADD_FAILURE() << "read did not fail";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

// A write that cannot be done throws a FileError naming the file, leaves whatever was there byte
// for byte, and leaves no temporary file behind.
void ExpectFailedWrite(const std::string& name) {
    // Only the exception and the name in its message are checked here. That the old content
    // survived and nothing was left behind is for the calling test to check, with ReadRaw and
    // Names().
    try {
        WriteProgramFile(name, {"G1 X1", "G1 Y1"});
        ADD_FAILURE() << "write did not fail";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
}

TEST_F(ProgramFileTest, EndsEveryWrittenLineWithCrLf) {
    struct Case {
        std::vector<std::string> lines;
        std::string bytes;
    };
    // One empty line and no lines at all must differ: the first gives "\r\n", the second an empty
    // file. The strings with a zero byte are given their lengths: the last is 9 bytes, 4 for the
    // first line with its CR LF and 5 for the second.
    const Case cases[] = {
        {{"G0 Z5", "", "(end)"}, "G0 Z5\r\n\r\n(end)\r\n"},
        {{""}, "\r\n"},
        {{}, ""},
        {{"\x80\xff", std::string("a\0b", 3)}, std::string("\x80\xff\r\na\0b\r\n", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // The cases share one file name, so from the second on each write also replaces an older,
        // sometimes longer, file.
        WriteProgramFile(PathOf("out.ngc"), c.lines);
        EXPECT_EQ(ReadRaw(PathOf("out.ngc")), c.bytes);
        EXPECT_EQ(ReadProgramFile(PathOf("out.ngc")), c.lines);
        EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
    }
}

TEST_F(ProgramFileTest, ReplacesAnExistingFileWhole) {
    // Far longer than the 7 bytes that replace it, so any old bytes left behind the new end would
    // show.
    WriteRaw(PathOf("out.ngc"), std::string(10000, 'x'));
    WriteProgramFile(PathOf("out.ngc"), {"G1 X1"});
    EXPECT_EQ(ReadRaw(PathOf("out.ngc")), "G1 X1\r\n");
    // The lower-level call writes its bytes without adding a line end, and an empty text must
    // empty the file and not be skipped.
    WriteFileAtomically(PathOf("out.ngc"), "");
    EXPECT_EQ(ReadRaw(PathOf("out.ngc")), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
}

TEST_F(ProgramFileTest, KeepsThePermissionsOfAReplacedFile) {
    const mode_t modes[] = {0640, 0600, 0444, 0755};
    for (const mode_t mode : modes) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        WriteRaw(PathOf("out.ngc"), "old\r\n");
        // The mode is set by chmod because the mode given at creation is cut by the umask; chmod
        // is not.
        ASSERT_EQ(::chmod(PathOf("out.ngc").c_str(), mode), 0);
        // Only root may write a file without the owner's write right; anyone else is refused.
        const bool writable = ::access(PathOf("out.ngc").c_str(), W_OK) == 0;
        if (writable) {
            WriteProgramFile(PathOf("out.ngc"), {"new"});
        } else {
            // In a folder one may write to, POSIX lets a name be replaced whatever the file's own
            // mode is. A refusal therefore has to come from the writer looking at the file's
            // rights, which this branch pins down for mode 0444.
            ExpectFailedWrite(PathOf("out.ngc"));
        }
        struct stat status {};
        ASSERT_EQ(::stat(PathOf("out.ngc").c_str(), &status), 0);
        // st_mode also holds the file type; the mask keeps the permission bits with set-user,
        // set-group and sticky.
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(ReadRaw(PathOf("out.ngc")), writable ? "new\r\n" : "old\r\n");
        ASSERT_EQ(::chmod(PathOf("out.ngc").c_str(), 0600), 0);
        fs::remove(PathOf("out.ngc"));
    }
}

TEST_F(ProgramFileTest, GivesANewFileTheUsualPermissions) {
    const mode_t masks[] = {022, 077, 002};
    for (const mode_t mask : masks) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        // The umask belongs to the whole process, so it is put back straight after the write,
        // before any check can leave the test.
        const mode_t previous = ::umask(mask);
        WriteProgramFile(PathOf("new.ngc"), {"G0 Z5"});
        ::umask(previous);
        struct stat status {};
        ASSERT_EQ(::stat(PathOf("new.ngc").c_str(), &status), 0);
        // What an ordinary open would give: 0644 for 022, 0600 for 077 and 0664 for 002. A
        // temporary file from mkstemp starts at 0600, so a writer that uses one must widen the
        // mode itself.
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
        // Without this the next round would replace a file and keep its permissions instead of
        // making a new one.
        fs::remove(PathOf("new.ngc"));
    }
}

TEST_F(ProgramFileTest, WritesAFileWithTheLongestNameTheFolderAllows) {
    const long longest = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails or knows no limit, and the lengths below would then make no
    // sense.
    ASSERT_GT(longest, 10);
    // With a limit of 255 these are 247, 248 and 255, leaving room for eight, seven and no more
    // characters. A temporary name made by lengthening the file's own name would not fit in the
    // last case.
    for (const long length : {longest - 8, longest - 7, longest}) {
        SCOPED_TRACE(::testing::Message() << "name of " << length);
        const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'p') + ".ngc";
        WriteProgramFile(PathOf(name), {"G0 Z5"});
        EXPECT_EQ(ReadRaw(PathOf(name)), "G0 Z5\r\n");
        WriteProgramFile(PathOf(name), {"G0 Z6"});  // and replaced
        EXPECT_EQ(ReadRaw(PathOf(name)), "G0 Z6\r\n");
        EXPECT_EQ(Names(), std::vector<std::string>{name});
        fs::remove(PathOf(name));
    }
}

TEST_F(ProgramFileTest, WritesAPlainNameIntoTheCurrentFolder) {
    const fs::path previous = fs::current_path();
    // The current folder is shared by the whole process, so it is changed for the one write and
    // restored before the checks. A name without a slash has no folder part to put a temporary
    // file in, so the current folder must serve.
    fs::current_path(folder_);
    WriteProgramFile("plain.ngc", {"M30"});
    fs::current_path(previous);
    EXPECT_EQ(ReadRaw(PathOf("plain.ngc")), "M30\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"plain.ngc"});
}

TEST_F(ProgramFileTest, WritingIntoAMissingFolderFails) {
    ExpectFailedWrite(PathOf("missing/out.ngc"));
    // Nothing may appear here, so the writer must not create the missing folder either.
    EXPECT_TRUE(Names().empty());
}

TEST_F(ProgramFileTest, WritingBelowARegularFileFails) {
    WriteRaw(PathOf("plain"), "keep me\n");
    // Here the path leads through a file as if it were a folder; that file must come out
    // untouched.
    ExpectFailedWrite(PathOf("plain/out.ngc"));
    EXPECT_EQ(ReadRaw(PathOf("plain")), "keep me\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"plain"});
}

TEST_F(ProgramFileTest, WritingOverAFolderFailsAndKeepsIt) {
    fs::create_directory(PathOf("out.ngc"));
    // Gives the folder something to lose, so that clearing it to make way for the file would be
    // noticed.
    WriteRaw(PathOf("out.ngc/inside"), "x");
    ExpectFailedWrite(PathOf("out.ngc"));
    EXPECT_TRUE(fs::is_directory(PathOf("out.ngc")));
    EXPECT_EQ(ReadRaw(PathOf("out.ngc/inside")), "x");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
}

TEST_F(ProgramFileTest, WritingToAFolderNameFails) {
    // With the slash at the end the file name is empty, while the folder itself exists and can be
    // written to.
    ExpectFailedWrite(folder_.string() + "/");
    EXPECT_TRUE(Names().empty());
}

// The file size limit makes the write itself fail half-way, even for root.
TEST_F(ProgramFileTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const std::string old = "(old program)\r\nG0 Z5\r\n";
    WriteRaw(PathOf("out.ngc"), old);
    ASSERT_EQ(::chmod(PathOf("out.ngc").c_str(), 0640), 0);

    struct rlimit previousLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // Passing the size limit sends SIGXFSZ, whose default action ends the process. It has to be
    // ignored before the limit is lowered; the write then returns an error that the writer can
    // report.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    // Copied so that the hard limit stays as it is. A process without special rights may lower its
    // hard limit but not raise it again, and the limit could then not be restored.
    struct rlimit small = previousLimit;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    // The outcome is only noted here and judged after the limit and the signal action are
    // restored, because the limit holds for any file this process writes, test output sent to a
    // file included.
    bool failed = false;
    std::string message;
    try {
        // 5000 bytes against a limit of 1000: the first part can be written before the error
        // comes, which is the state that must not reach the old file.
        WriteFileAtomically(PathOf("out.ngc"), std::string(5000, 'G'));
    } catch (const FileError& error) {
        failed = true;
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_TRUE(failed);
    EXPECT_NE(message.find(PathOf("out.ngc")), std::string::npos) << message;
    EXPECT_EQ(ReadRaw(PathOf("out.ngc")), old);
    struct stat status {};
    ASSERT_EQ(::stat(PathOf("out.ngc").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
}

TEST_F(ProgramFileTest, WritingIntoAReadOnlyFolderFails) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    WriteRaw(PathOf("out.ngc"), "old\r\n");
    // Read and enter rights stay, so the file can still be found, but no name can be added or
    // replaced in the folder.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectFailedWrite(PathOf("out.ngc"));
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(ReadRaw(PathOf("out.ngc")), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
}

// Real programs come back line for line, written with CR LF.
TEST_F(ProgramFileTest, RealProgramsSurviveAWriteAndARead) {
    for (const auto& entry : fs::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const std::string original = ReadRaw(entry.path());
        const std::vector<std::string> lines = ReadProgramFile(entry.path().string());
        const auto breaks = std::count(original.begin(), original.end(), '\n');
        // The count of LF stands for the count of lines, which holds for files ended by LF or CR
        // LF; a lone CR in one of these programs would fail here. "a\r\nb" has one LF and does not
        // end in one, so 1 + 1 = 2 lines.
        EXPECT_EQ(static_cast<std::ptrdiff_t>(lines.size()),
                  breaks + (original.empty() || original.back() == '\n' ? 0 : 1));
        WriteProgramFile(PathOf("copy.ngc"), lines);
        const std::string copy = ReadRaw(PathOf("copy.ngc"));
        // Built from the lines and not from the original bytes, since a program that came with
        // bare LF is written back with CR LF.
        std::string expected;
        for (const std::string& line : lines) {
            expected += line + "\r\n";
        }
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(ReadProgramFile(PathOf("copy.ngc")), lines);
    }
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(LoadCommentLine, NamesTheLoadedFile) {
    EXPECT_EQ(LoadCommentLine("/cnc/part.ngc"), "( G-code loaded from : /cnc/part.ngc )");
    // The name is put between fixed texts, so an empty one leaves two blanks side by side and
    // still a complete comment.
    EXPECT_EQ(LoadCommentLine(""), "( G-code loaded from :  )");
}

// A file name cannot end the comment early or start a line of its own: what follows a closing
// parenthesis, or a line break, would be read as G-code.
TEST(LoadCommentLine, KeepsTheNameInsideTheComment) {
    // Characters are replaced one for one: round brackets become square ones, and tab, CR and LF
    // become question marks. In the second case a ")" left as it was would close the comment and
    // leave G0 Z-50 standing as words.
    const std::pair<const char*, const char*> cases[] = {
        {"/cnc/my part (2).ngc", "( G-code loaded from : /cnc/my part [2].ngc )"},
        {"/cnc/part) G0 Z-50 (.ngc", "( G-code loaded from : /cnc/part] G0 Z-50 [.ngc )"},
        {"/cnc/evil\nG0 X0 Y0 Z-50\n(.ngc", "( G-code loaded from : /cnc/evil?G0 X0 Y0 Z-50?[.ngc )"},
        {"/cnc/tab\there\r.ngc", "( G-code loaded from : /cnc/tab?here?.ngc )"},
    };
    for (const auto& [name, expected] : cases) {
        const std::string line = LoadCommentLine(name);
        EXPECT_EQ(line, expected);
        ParsedLine parsed;
        // The line goes through the program's own parser, so the test rests on how the line will
        // be read and not just on its spelling.
        ParseGCodeLine(line, parsed);
        EXPECT_EQ(parsed.Letters, "(") << line;  // one comment and nothing else
    }
}

TEST(AutosavePathFor, PutsWarpedInFrontOfTheFileName) {
    // The name begins after the last slash, whatever dots stand in the folders, as "/a/b.c/part"
    // shows. A name that already starts with "Warped " gets a second one, so the result differs
    // from the source even then.
    const std::pair<const char*, const char*> cases[] = {
        {"/cnc/part.ngc", "/cnc/Warped part.ngc"},
        {"part.ngc", "Warped part.ngc"},
        {"/part.ngc", "/Warped part.ngc"},
        {"rel/dir/x.nc", "rel/dir/Warped x.nc"},
        {"/a/b.c/part", "/a/b.c/Warped part"},
        {"/cnc/my part.ngc", "/cnc/Warped my part.ngc"},
        {"/cnc/Warped part.ngc", "/cnc/Warped Warped part.ngc"},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(AutosavePathFor(source), expected) << source;
    }
}

}  // namespace
}  // namespace velmora
