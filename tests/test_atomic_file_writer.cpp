// Writing a file's whole new content: what each kind of target receives, what a refusal, an
// unfinished write or a signal leaves behind, and when two names are one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "support/OrdinaryUser.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ReadRaw(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Joined(const std::vector<std::string>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

// "written" when the pieces were written and committed, or the FileError's message.
std::string WriteInPieces(const std::string& fileName, const std::vector<std::string>& pieces,
                          CommitDurability durability = CommitDurability::ToDisk) {
    try {
        AtomicFileWriter writer(fileName, durability);
        for (const std::string& piece : pieces) {
            writer.Write(piece);
        }
        writer.Commit();
        return "written";
    } catch (const FileError& error) {
        return error.what();
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class AtomicFileWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmora-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // The names in a folder (the test's own by default), sorted: shows what a write left there.
    std::vector<std::string> Names(const std::string& sub = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / sub)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Regular files

// Pieces of every size around the writer's 64 KiB buffer, and many small ones as a program's
// lines come.
std::vector<std::vector<std::string>> PieceTables() {
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i) {
        lines.push_back(
            std::string("G1 X").append(std::to_string(i)).append(" Y").append(std::to_string(i % 7)) +
            "\r\n");
    }
    return {
        {},
        {"", "", ""},
        {"G0 Z5\r\n", "", "G1 X1\r\n"},
        {std::string(65535, 'a'), "bc", std::string(1, '\0')},
        {std::string(65536, 'a'), "b"},
        {"a", std::string(200000, 'b'), "c", std::string(70000, 'd')},
        lines,
    };
}

// A scratch file skips only the flush to the disk: it is written and renamed as any other.
const CommitDurability kDurabilities[] = {CommitDurability::ToDisk, CommitDurability::Scratch};

TEST_F(AtomicFileWriterTest, StreamsEveryPieceIntoOneFile) {
    for (const CommitDurability durability : kDurabilities) {
        for (const bool existing : {false, true}) {
            for (const std::vector<std::string>& pieces : PieceTables()) {
                const std::string expected = Joined(pieces);
                SCOPED_TRACE(::testing::Message()
                             << pieces.size() << " pieces, " << expected.size()
                             << " bytes, over an existing file: " << existing
                             << ", scratch: " << (durability == CommitDurability::Scratch));
                if (existing) {
                    WriteRaw(PathOf("out.ngc"), std::string(100000, 'o'));
                }
                EXPECT_EQ(WriteInPieces(PathOf("out.ngc"), pieces, durability), "written");
                EXPECT_EQ(ReadRaw(PathOf("out.ngc")), expected);
                EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
                fs::remove(PathOf("out.ngc"));
            }
        }
    }
}

TEST_F(AtomicFileWriterTest, TheNewContentWaitsInAHiddenFileBesideTheTargetUntilCommit) {
    for (const CommitDurability durability : kDurabilities) {
        SCOPED_TRACE(durability == CommitDurability::Scratch ? "scratch" : "to disk");
        WriteRaw(PathOf("out.ngc"), "old\r\n");
        AtomicFileWriter writer(PathOf("out.ngc"), durability);
        writer.Write(std::string(100000, 'n'));
        const std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".out.ngc.", 0), 0u) << names[0];
        EXPECT_EQ(names[1], "out.ngc");
        EXPECT_EQ(ReadRaw(PathOf("out.ngc")), "old\r\n");
        writer.Commit();
        EXPECT_EQ(ReadRaw(PathOf("out.ngc")), std::string(100000, 'n'));
        EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
    }
}

TEST_F(AtomicFileWriterTest, WithoutCommitTheOldFileStaysWholeAndNoTemporaryFileRemains) {
    struct Case {
        const char* old;  // nullptr: no file before
        std::vector<std::string> names;
    };
    const Case cases[] = {{"(old)\r\nG0 Z5\r\n", {"out.ngc"}}, {nullptr, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old ? c.old : "no file before");
        if (c.old) {
            WriteRaw(PathOf("out.ngc"), c.old);
        }
        {
            AtomicFileWriter writer(PathOf("out.ngc"));
            writer.Write(std::string(100000, 'n'));  // more than the buffer: the bytes reach the disk
            writer.Write("G1 X1\r\n");
        }
        EXPECT_EQ(Names(), c.names);
        if (c.old) {
            EXPECT_EQ(ReadRaw(PathOf("out.ngc")), c.old);
            fs::remove(PathOf("out.ngc"));
        }
    }
}

TEST_F(AtomicFileWriterTest, AnEndedWriteRefusesFurtherUse) {
    AtomicFileWriter writer(PathOf("out.ngc"));
    writer.Write("G0 Z5\r\n");
    writer.Commit();
    EXPECT_THROW(writer.Write("more"), FileError);
    EXPECT_THROW(writer.Commit(), FileError);
    EXPECT_EQ(ReadRaw(PathOf("out.ngc")), "G0 Z5\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
}

// The rename would need only the folder's write right, which the writing user has here (the folder
// is its own); a file without a write right for it is still refused, before anything is created,
// and one with that right is replaced with its permissions kept.
TEST_F(AtomicFileWriterTest, AFileTheUserMayNotWriteIsRefusedAndLeftWhole) {
    struct Case {
        mode_t mode;
        bool refused;
    };
    const Case cases[] = {{0444, true}, {0400, true}, {0555, true}, {0644, false}, {0200, false}};
    test::GiveToOrdinaryUser(folder_.string());
    const std::string target = PathOf("out.ngc");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.mode);
        WriteRaw(target, "old\r\n");
        test::GiveToOrdinaryUser(target);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);

        const auto outcome = test::AsOrdinaryUser([&] {
            if (::access(folder_.c_str(), W_OK | X_OK) != 0) {
                return std::string("unreachable");
            }
            return WriteInPieces(target, {"new", "\r\n"});
        });
        if (!outcome || *outcome == "unreachable") {
            GTEST_SKIP() << "needs an ordinary user, or root that may become nobody (uid 65534) and a "
                            "temporary folder that nobody can reach";
        }
        EXPECT_EQ(ModeOf(target) & 07777, c.mode);
        EXPECT_EQ(Names(), std::vector<std::string>{"out.ngc"});
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);  // readable again, also a write-only one
        if (c.refused) {
            EXPECT_EQ(*outcome, "Cannot write \"" + target + "\": Permission denied.");
            EXPECT_EQ(ReadRaw(target), "old\r\n");
        } else {
            EXPECT_EQ(*outcome, "written");
            EXPECT_EQ(ReadRaw(target), "new\r\n");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Symbolic links

// The file at the end of the links is replaced, through a temporary file in its own folder; every
// link stays as it was.
TEST_F(AtomicFileWriterTest, WritesTheFileALinkLeadsToAndKeepsTheLink) {
    fs::create_directory(folder_ / "real");
    fs::create_directory(folder_ / "links");
    const std::string real = PathOf("real/part.ngc");
    struct Link {
        const char* name;
        std::string text;
    };
    const Link links[] = {
        {"links/relative", "../real/part.ngc"},
        {"links/absolute", real},
        {"links/chain", "relative"},
        {"realdir", "real"},  // a link in the folder part of the name
    };
    for (const Link& link : links) {
        fs::create_symlink(link.text, PathOf(link.name));
    }
    const char* names[] = {"links/relative", "links/absolute", "links/chain", "realdir/part.ngc"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WriteRaw(real, "old\r\n");
        ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        {
            AtomicFileWriter writer(PathOf(name));
            writer.Write(std::string(100000, 'n'));
            EXPECT_EQ(Names("real").size(), 2u);  // the temporary file sits beside the target
            EXPECT_EQ(Names("links"), (std::vector<std::string>{"absolute", "chain", "relative"}));
            writer.Write(name);
            writer.Commit();
        }
        EXPECT_EQ(ReadRaw(real), std::string(100000, 'n') + name);
        EXPECT_EQ(ModeOf(real) & 07777, 0640u);
        EXPECT_EQ(Names("real"), std::vector<std::string>{"part.ngc"});
        for (const Link& link : links) {
            EXPECT_TRUE(S_ISLNK(ModeOf(PathOf(link.name)))) << link.name;
            EXPECT_EQ(fs::read_symlink(PathOf(link.name)).string(), link.text) << link.name;
        }
    }
}

// A dangling link leads to the name it holds: that file is made, as the link promised. A link
// that leads nowhere a file can be made, or round in a circle, is refused naming the link.
TEST_F(AtomicFileWriterTest, ADanglingLinkMakesTheFileItNames) {
    fs::create_symlink("made.ngc", PathOf("dangling"));
    EXPECT_EQ(WriteInPieces(PathOf("dangling"), {"G0 Z5\r\n"}), "written");
    EXPECT_EQ(ReadRaw(PathOf("made.ngc")), "G0 Z5\r\n");
    EXPECT_TRUE(S_ISLNK(ModeOf(PathOf("dangling"))));
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "made.ngc"}));

    struct Case {
        const char* link;
        const char* reason;
    };
    const Case cases[] = {{"nowhere", "No such file or directory"},
                          {"loop", "Too many levels of symbolic links"}};
    fs::create_symlink("missing/x.ngc", PathOf("nowhere"));
    fs::create_symlink("loop", PathOf("loop"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(WriteInPieces(PathOf(c.link), {"G0 Z5\r\n"}),
                  "Cannot write \"" + PathOf(c.link) + "\": " + c.reason + ".");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "loop", "made.ngc", "nowhere"}));
}

// ---------------------------------------------------------------------------------------------
// FIFOs and devices

// A FIFO gets the bytes as they come, through the FIFO itself: a reader sees them all, more than
// the pipe holds at once, and the FIFO stays.
TEST_F(AtomicFileWriterTest, WritesAFifoInPlace) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> pieces = PieceTables().back();
    // Opened for reading first, without waiting, so that the writer's open finds a reader and a
    // writer that does not open the FIFO leaves the reader an empty read instead of a hang.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    {
        AtomicFileWriter writer(fifo);
        std::thread readAll([&] {
            ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
            char buffer[4096];
            for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
        });
        for (const std::string& piece : pieces) {
            writer.Write(piece);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});  // no temporary file
        writer.Commit();
        readAll.join();
    }
    ::close(reader);
    EXPECT_EQ(received, Joined(pieces));
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}

// The null device under a name of the test's own where root may make one, so that a writer that
// renamed over it would not replace the system's /dev/null; /dev/null itself otherwise, which an
// ordinary user could not replace anyway.
std::string NullDevice(const std::string& ownName) {
    if (::mknod(ownName.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const int fd = ::open(ownName.c_str(), O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
            return ownName;
        }
        ::unlink(ownName.c_str());  // a folder where devices do not open
    }
    return "/dev/null";
}

TEST_F(AtomicFileWriterTest, WritesACharacterDeviceInPlace) {
    const std::string device = NullDevice(PathOf("null"));
    fs::create_symlink(device, PathOf("link"));
    for (const std::string& name : {device, PathOf("link")}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> before = Names();
        EXPECT_EQ(WriteInPieces(name, {std::string(100000, 'n'), "G0 Z5\r\n"}), "written");
        struct stat status {};
        ASSERT_EQ(::stat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(status.st_rdev, makedev(1, 3));
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(S_ISLNK(ModeOf(PathOf("link"))));
    }
}

// ---------------------------------------------------------------------------------------------
// Signals

// A child starts a write, checks that its temporary file is there, and gets the signal: the
// signal ends it, and the temporary file is gone with it.
TEST_F(AtomicFileWriterTest, ASignalThatEndsTheProcessRemovesTheTemporaryFile) {
    const std::string target = PathOf("out.ngc");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "signal " << signal << ", file before: " << existing);
            if (existing) {
                WriteRaw(target, "old\r\n");
            }
            const std::size_t namesBefore = Names().size();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::signal(signal, SIG_DFL);  // as a program started without nohup has it
                try {
                    AtomicFileWriter writer(target);
                    writer.Write(std::string(100000, 'n'));
                    if (Names().size() != namesBefore + 1) {
                        ::_exit(3);
                    }
                    ::raise(signal);
                } catch (...) {
                    ::_exit(5);
                }
                ::_exit(4);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(Names(), existing ? std::vector<std::string>{"out.ngc"} : std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(ReadRaw(target), "old\r\n");
                fs::remove(target);
            }
        }
    }
}

extern "C" void OwnHandler(int) {}

// The writer's handlers stand in only for the default action, only while a temporary file exists:
// an ignored signal (nohup) or one the program handles (the window) keeps its action, and the
// default comes back afterwards, also when two writers overlap.
TEST_F(AtomicFileWriterTest, SignalActionsAreBorrowedOnlyWhileATemporaryFileExists) {
    using Handler = void (*)(int);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction saved {};
        ASSERT_EQ(::sigaction(signal, nullptr, &saved), 0);
        const auto current = [signal] {
            struct sigaction action {};
            ::sigaction(signal, nullptr, &action);
            return action.sa_handler;
        };
        for (const Handler before : {SIG_DFL, SIG_IGN, Handler{OwnHandler}}) {
            SCOPED_TRACE(::testing::Message()
                         << "signal " << signal << ", handler " << reinterpret_cast<void*>(before));
            ::signal(signal, before);
            {
                AtomicFileWriter first(PathOf("first.ngc"));
                const Handler during = current();
                EXPECT_EQ(during == before, before != SIG_DFL);
                {
                    AtomicFileWriter second(PathOf("second.ngc"));
                    EXPECT_EQ(current(), during);
                    second.Commit();
                }
                EXPECT_EQ(current(), during);
                first.Commit();
            }
            EXPECT_EQ(current(), before);
            { AtomicFileWriter unfinished(PathOf("first.ngc")); }
            EXPECT_EQ(current(), before);
        }
        ::sigaction(signal, &saved, nullptr);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"first.ngc", "second.ngc"}));
}

// ---------------------------------------------------------------------------------------------
// Same file

TEST_F(AtomicFileWriterTest, SameFileComparesTheFilesNotTheNames) {
    fs::create_directory(folder_ / "sub");
    WriteRaw(PathOf("a.ngc"), "a");
    WriteRaw(PathOf("b.ngc"), "a");  // the same content is not the same file
    fs::create_symlink("a.ngc", PathOf("link"));
    fs::create_hard_link(PathOf("a.ngc"), PathOf("hard"));
    fs::create_symlink("missing.ngc", PathOf("dangling"));
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {PathOf("a.ngc"), PathOf("a.ngc"), true},
        {PathOf("a.ngc"), PathOf("sub/../a.ngc"), true},
        {PathOf("a.ngc"), folder_.string() + "/./a.ngc", true},
        {PathOf("link"), PathOf("a.ngc"), true},
        {PathOf("a.ngc"), PathOf("hard"), true},
        {PathOf("a.ngc"), PathOf("b.ngc"), false},
        {PathOf("a.ngc"), PathOf("missing.ngc"), false},
        {PathOf("missing.ngc"), PathOf("missing.ngc"), false},
        {PathOf("dangling"), PathOf("missing.ngc"), false},
        {PathOf("a.ngc"), folder_.string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        EXPECT_EQ(SameFile(c.first, c.second), c.same);
        EXPECT_EQ(SameFile(c.second, c.first), c.same);
    }
}

}  // namespace
}  // namespace velmora
