// The height map box of the window: a file that cannot be used is named with its line and leaves
// no map; a map shows its statistics and changes the profile's surface; the Height Map model will
// not run without a map; a program already warped with a map runs again only when asked.

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"

namespace {

// A header of three lines, then nine points as X, Y and height, in three rows split by blank
// lines. The heights follow 0.1 + 0.01 X + 0.004 Y, so (5, 5) holds 0.1 + 0.05 + 0.02 = 0.17 and
// (10, 10) holds 0.24. The origin is 0.1 and not zero, which lets a test tell heights taken
// relative to the origin from raw ones.
const std::string kMap =
    "0 10 3\n0 10 3\n-1 1 100\n0 0 0.1\n5 0 0.15\n10 0 0.2\n\n0 5 0.12\n5 5 0.17\n10 5 0.22\n\n"
    "0 10 0.14\n5 10 0.19\n10 10 0.24\n";

class HeightMapBoxTest : public testing::Test {
  protected:
    // The file goes into the test's own temporary folder, which is deleted together with the
    // fixture, so tests can reuse a name such as cut.ngc without meeting each other's files.
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    // Through the open dialog of the Height Map page, then back to the viewer.
    static void LoadMap(const TestWindow& window, const QString& fileName) {
        auto* pages = window.Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(2);
        // The answer has to be queued before the click, because the click is what asks for a file
        // name.
        window.Script->OpenAnswers.push_back(fileName);
        window.Click("LoadHeightMapCtl");
        pages->setCurrentIndex(0);
    }
    static void PickModel(const TestWindow& window, int slot) {
        auto* list = window.Find<QListWidget>("ZModelCtl");
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The slot number is used directly as the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(slot)).center());
    }

    QTemporaryDir Folder;
};

TEST_F(HeightMapBoxTest, AFileThatCannotBeUsedIsNamedWithItsLine) {
    const QString bad = Fixture(QStringLiteral("bad.xyz"), "0 0 0\n1 0 nan\n0 1 0\n");
    const TestWindow window;
    LoadMap(window, bad);
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_TRUE(window.Script->Errors[0].contains(QStringLiteral("bad.xyz, line 2: NaN")))
        << window.Script->Errors[0].toStdString();
    EXPECT_TRUE(window.Find<QLabel>("HeightMapStatsCtl")->text().startsWith(QStringLiteral("Not used: ")));
    // A refused file must leave nothing attached, or a later run would warp with half-read data.
    EXPECT_EQ(window.Main->Models().AttachedHeightMap(), nullptr);
}

TEST_F(HeightMapBoxTest, AMapShowsItsStatisticsAndJoinsTheSurface) {
    const QString map = Fixture(QStringLiteral("board.probe"), kMap);
    const TestWindow window;
    // Taken before any map is attached, so that subtracting it later cancels the model's own
    // surface and leaves just the map's share.
    const long double before = window.Main->Models().EvaluateModel(10.0L, 10.0L, 0.0L);
    LoadMap(window, map);
    EXPECT_TRUE(window.Script->Errors.empty());
    const QString stats = window.Find<QLabel>("HeightMapStatsCtl")->text();
    EXPECT_TRUE(stats.contains(QStringLiteral("Points: 9, grid 3 x 3"))) << stats.toStdString();
    EXPECT_TRUE(stats.contains(QStringLiteral("Z at X0.000 Y0.000 is 0, program origin")))
        << stats.toStdString();
    ASSERT_NE(window.Main->Models().AttachedHeightMap(), nullptr);
    // The dome, then the map: 0.24 at (10, 10) less 0.1 at the origin.
    EXPECT_NEAR(static_cast<double>(window.Main->Models().EvaluateModel(10.0L, 10.0L, 0.0L) - before), 0.14,
                1e-12);

    // Changing the rule for points outside the map must refresh the statistics by itself, since
    // the map is not loaded again here.
    window.Find<QComboBox>("MapOutsideCtl")->setCurrentIndex(1);
    EXPECT_TRUE(
        window.Find<QLabel>("HeightMapStatsCtl")->text().contains(QStringLiteral("clamp to the boundary")));
    // LoadMap went back to the first page, so the map's page has to be brought to the front before
    // its button can be clicked.
    window.Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    window.Click("ClearHeightMapCtl");
    EXPECT_EQ(window.Main->Models().AttachedHeightMap(), nullptr);
    // Compared exactly, without a tolerance: once the map is gone, the same evaluation must give
    // the same number.
    EXPECT_EQ(window.Main->Models().EvaluateModel(10.0L, 10.0L, 0.0L), before);
}

TEST_F(HeightMapBoxTest, TheHeightMapModelNeedsAMap) {
    const QString input = Fixture(QStringLiteral("cut.ngc"), "G0 Z1\nG0 X1 Y1\nG1 Z-1 F100\nG1 X9\n");
    const TestWindow window;
    window.Load(input);
    window.Click("SelectAllSegmentsCtl");
    PickModel(window, velmora::kHeightMapSlot);
    window.Click("VelmoraCtl");
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_TRUE(window.Script->Errors[0].contains(QStringLiteral("needs a height map")));
    EXPECT_TRUE(window.Script->Messages.empty());
    // The refusal comes before any code is generated, so the output view stays empty as well as no
    // message being shown.
    EXPECT_TRUE(ViewBytesLines(*window.Output()).empty());
}

TEST_F(HeightMapBoxTest, AProgramWarpedWithAMapRunsAgainOnlyWhenAsked) {
    const QString map = Fixture(QStringLiteral("board.probe"), kMap);
    const QString input =
        Fixture(QStringLiteral("cut.ngc"), "(cut)\nG0 Z1\nG0 X1 Y1\nG1 Z-1 F100\nG1 X9 Y9\n");
    // The command line produces the already warped program, which keeps the window under test free
    // of any earlier run.
    const CliWarpResult first = CliWarp(
        input, {QStringLiteral("--model"), QStringLiteral("Height Map"), QStringLiteral("--height-map"), map},
        Folder.filePath(QStringLiteral("Warped cut.ngc")));
    ASSERT_EQ(first.ExitCode, 0) << first.Errors;

    const TestWindow window;
    window.Load(Folder.filePath(QStringLiteral("Warped cut.ngc")));
    window.Click("SelectAllSegmentsCtl");
    LoadMap(window, map);
    window.Click("VelmoraCtl");
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_TRUE(window.Script->Errors[0].contains(QStringLiteral("warped with a height map already")))
        << window.Script->Errors[0].toStdString();

    ClickCheckBox(window.Find<QCheckBox>("MapAgainCtl"));
    window.Click("VelmoraCtl");
    // Still one error, the one from the first click: the ticked box let the second run through
    // without another.
    EXPECT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Warping done"));
}

}  // namespace
