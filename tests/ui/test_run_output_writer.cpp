// The run's output writer: what the run hands over reaches the file and the packed lines in order
// and byte for byte, a failure to write comes back to the run, and a writer ended early leaves the
// file as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "files/FileError.h"
#include "files/ProgramFile.h"
#include "support/UnpackedLines.h"
#include "ui/RunOutputWriter.h"

namespace {

using velmora::test::Unpacked;

// Many pieces of about a megabyte each, as a run hands them over: more than ever wait at once, so
// that the run waits for room and pieces are used again.
std::vector<std::string> RunPieces() {
    std::vector<std::string> pieces;
    int line = 0;
    for (int p = 0; p < 24; ++p) {
        std::string piece;
        while (piece.size() < (std::size_t{1} << 20) + static_cast<std::size_t>(p) * 977) {
            ++line;
            piece += 'N';
            piece += std::to_string(line);
            piece += " G1 X";
            piece += std::to_string(line % 1000);
            piece += ".0000\r\n";
        }
        pieces.push_back(std::move(piece));
    }
    pieces.push_back("( last )\r\n");
    return pieces;
}

TEST(RunOutputWriter, WritesAndPacksEveryPieceInOrder) {
    QTemporaryDir folder;
    const std::string fileName = QDir(folder.path()).filePath(QStringLiteral("out.ngc")).toStdString();
    const std::vector<std::string> pieces = RunPieces();
    std::string whole;
    auto writer = std::make_unique<RunOutputWriter>(fileName);
    for (const std::string& piece : pieces) {
        writer->Add(piece);
        whole += piece;
    }
    const std::shared_ptr<velmora::PackedLines> lines = writer->Finish();
    writer.reset();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(velmora::ReadFileBytes(fileName), whole);
    EXPECT_EQ(Unpacked(*lines), velmora::SplitLines(whole));
    EXPECT_EQ(lines->ByteSize(), whole.size());
}

// A file that takes nothing (a full disk): the failure reaches the run at its next piece or at
// the end, whichever comes first, as the file error it is.
TEST(RunOutputWriter, AWriteFailureComesBackToTheRun) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full here";
    }
    RunOutputWriter writer("/dev/full");
    EXPECT_THROW(
        {
            for (const std::string& piece : RunPieces()) {
                writer.Add(piece);
            }
            writer.Finish();
        },
        velmora::FileError);
}

// A run refused or failed half-way ends its writer without Finish: the file keeps its old content
// and no temporary file is left beside it.
TEST(RunOutputWriter, EndedWithoutFinishLeavesTheFileAsItWas) {
    QTemporaryDir folder;
    const std::string fileName = QDir(folder.path()).filePath(QStringLiteral("out.ngc")).toStdString();
    velmora::WriteFileAtomically(fileName, "( old output )\r\n");
    {
        RunOutputWriter writer(fileName);
        for (const std::string& piece : RunPieces()) {
            writer.Add(piece);
        }
    }
    EXPECT_EQ(velmora::ReadFileBytes(fileName), "( old output )\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("out.ngc")});
}

}  // namespace
