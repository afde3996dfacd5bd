// The window as the program starts it: caption, controls, the fourth model and its profile, the
// "skew=" parameter, and the Testing page's report.

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"
#include "ui/FloatSpin.h"

namespace {

// Checks a newly started window: its captions, fields and defaults, the chosen model with its
// profile curve, what command-line parameters change, the units shown beside lengths, the parse
// report and the layout at a larger size. Each test builds a window of its own, because the
// parameters are handed over when it is made. Clicks and loads drive it, and Script collects the
// messages and errors it would show, in order. Axis serves the chart checks: it gives the first
// axis on a side, or null where there is none or it is not a value axis.
QValueAxis* Axis(QChart* chart, Qt::Alignment side) {
    // A chart lists its axes by orientation, not by side: AlignLeft asks for the vertical ones,
    // and every other side for the horizontal ones.
    const QList<QAbstractAxis*> axes = chart->axes(side == Qt::AlignLeft ? Qt::Vertical : Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

TEST(StartUp, ShowsCaptionViewsAndCodeGenerationDefaults) {
    const TestWindow window;
    EXPECT_EQ(window.Main->windowTitle(), QStringLiteral("Orlwick : Velmora <2012-04-24>"));
    EXPECT_EQ(window.Main->size(), QSize(1005, 713));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Parameters loaded for Warp Model = Elliptical Dome"));

    const auto* pages = window.Find<QTabWidget>("PageControl1");
    // An assertion, since the tab texts below are only worth comparing when all three pages exist.
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral(" G Code Viewer"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Testing"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Height Map"));
    EXPECT_EQ(pages->currentWidget(), window.Find<QWidget>("TabSheet1"));

    // Empty views with a hint, never a control's name.
    EXPECT_EQ(window.Source()->LineCount(), 0u);
    EXPECT_EQ(window.Source()->PlaceholderText(),
              QStringLiteral("Load a program with Ctrl+O or drop it here"));
    EXPECT_EQ(window.Output()->LineCount(), 0u);
    EXPECT_EQ(window.Output()->PlaceholderText(),
              QStringLiteral("The warped program shows here after a run (F5)"));
    EXPECT_EQ(window.Find<QListWidget>("toolpathListCtl")->count(), 0);
    EXPECT_EQ(window.Find<QLabel>("SrcLineCountCtl")->text(), QStringLiteral("Source Lines will show here"));
    EXPECT_EQ(window.Find<QLabel>("WarpedLineCountCtl")->text(),
              QStringLiteral("Warped Lines will show here"));
    EXPECT_EQ(window.Find<QLineEdit>("GCodeTextCtl")->text(),
              QStringLiteral("N82120G1X4.5743Y5.1650Z-0.2937F100.0"));

    // The limits are float literals because they are compared exactly: 0.001f is not the same
    // number as the double 0.001. The texts show that the number of decimals differs by field,
    // three for most and one for the passes.
    const struct {
        const char* Name;
        const char* Text;
        float Min;
        float Max;
        float Increment;
    } fields[] = {{"AccuracyCtl", "0.010", 0.001f, 1.0f, 1.0f},
                  {"WarpThresholdCtl", "0.000", -100.0f, 100.0f, 1.0f},
                  {"PassesCtl", "1.0", 1.0f, 100.0f, 0.1f},
                  {"SkewCtl", "0.000", -45.0f, 45.0f, 1.0f}};
    for (const auto& f : fields) {
        auto* field = window.Find<FloatSpin>(f.Name);
        EXPECT_EQ(field->text(), QLatin1String(f.Text)) << f.Name;
        EXPECT_EQ(field->MinValue(), f.Min) << f.Name;
        EXPECT_EQ(field->MaxValue(), f.Max) << f.Name;
        EXPECT_EQ(field->Increment(), f.Increment) << f.Name;
    }
    EXPECT_EQ(window.Find<QWidget>("SkewCtl")->toolTip(),
              QStringLiteral("Skew X-Y CCW by this number of degrees"));
    EXPECT_TRUE(window.Find<QCheckBox>("VerboseCtl")->isChecked());
    EXPECT_FALSE(window.Find<QCheckBox>("AutosaveCtl")->isChecked());

    // The run's output file is in the user's own runtime folder under a name of this process's
    // own, and Save proposes it at first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_EQ(window.Main->TempOutputPath(),
              runtime + QStringLiteral("/velmora-%1-output.ngc").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(window.Main->SavePath(), window.Main->TempOutputPath());
    // The folder has to exist from the start, since a run writes its output file there.
    EXPECT_TRUE(QFileInfo(runtime).isDir());
}

// The run's output file goes with the window that wrote it.
TEST(StartUp, TheRunsOutputFileIsRemovedWithTheWindow) {
    // Stands outside the block so that the path outlives the window, whose end is what removes the
    // file.
    QString temp;
    {
        const TestWindow window;
        window.Click("VelmoraCtl");
        temp = window.Main->TempOutputPath();
        // Shows that the run did write the file, even with no program loaded. Without this the
        // check after the block would also pass if no file had ever been made.
        EXPECT_TRUE(QFileInfo::exists(temp));
    }
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(StartUp, ShowsTheFourthModelWithItsParameters) {
    const TestWindow window;
    const auto* models = window.Find<QListWidget>("ZModelCtl");
    // Must hold before the loop, as item() returns null for a row that does not exist.
    ASSERT_EQ(models->count(), velmora::kModelCount);
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        EXPECT_EQ(models->item(slot)->text().toStdString(), velmora::CatalogueEntry(slot).Name);
    }
    // Rows count from 0, so row 3 is the fourth model. The list keeps the catalogue's order, which
    // lets the row and the registry's model number be the same.
    EXPECT_EQ(models->currentRow(), 3);
    EXPECT_EQ(window.Main->Models().CurrentModel(), 3);

    // The panel has nine parameter rows and this model uses six. The other three have an empty
    // label and a hidden field.
    const char* labels[] = {"X centre", "Y centre", "X Radius", "Y Radius", "dZ", "N", "", "", ""};
    const char* texts[] = {"0.000", "0.000", "5.000", "5.000", "1.000", "1.000"};
    for (int k = 0; k < 9; ++k) {
        const std::string field = "Param" + std::to_string(k + 1) + "Ctl";
        const std::string label = "Param" + std::to_string(k + 1) + "Label";
        EXPECT_EQ(window.Find<QLabel>(label.c_str())->text(), QLatin1String(labels[k])) << label;
        // isHidden looks at the field's own state. isVisible would also be false when just a
        // parent is not shown. The names count from 1, so k = 6 is Param7Ctl, the first hidden
        // one.
        EXPECT_EQ(window.Find<QWidget>(field.c_str())->isHidden(), k >= 6) << field;
        // texts has six entries, so a larger k must not index it.
        if (k < 6) {
            EXPECT_EQ(window.Find<QLineEdit>(field.c_str())->text(), QLatin1String(texts[k])) << field;
        }
    }
    // No model of the catalogue has a file name: the panel shows no file-name row.
    for (const char* name : {"FilenameLabel", "FilenameCtl", "FileChooseCtl"}) {
        // Looked up with findChild because the control may be absent altogether, which gives null
        // and is as good as hidden here.
        const auto* control = window.Main->findChild<QWidget*>(QLatin1String(name));
        EXPECT_TRUE(control == nullptr || control->isHidden()) << name;
    }
}

TEST(StartUp, DrawsTheProfileAtTheMiddleOfTheScrollBar) {
    const TestWindow window;
    const auto* scrollBar = window.Find<QScrollBar>("ProfileSelectCtl");
    EXPECT_EQ(scrollBar->minimum(), 1);
    EXPECT_EQ(scrollBar->maximum(), 100);
    // The slider's 50 stands for X = 0.0, as both the tooltip and the chart's title say.
    EXPECT_EQ(scrollBar->value(), 50);
    EXPECT_EQ(scrollBar->toolTip(), QStringLiteral("X=0.0"));

    QChart* chart = window.Find<QChartView>("WarpProfileCtl")->chart();
    EXPECT_EQ(chart->title(), QStringLiteral("Model Z( Y ) for X = 0.0"));
    QValueAxis* depth = Axis(chart, Qt::AlignLeft);
    QValueAxis* position = Axis(chart, Qt::AlignBottom);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(position, nullptr);
    // No program yet: lengths are in the units of the machine.
    EXPECT_EQ(depth->titleText(), QStringLiteral("Depth (machine units)"));
    EXPECT_EQ(position->titleText(), QStringLiteral("Y (machine units)"));
    EXPECT_DOUBLE_EQ(depth->min(), -1.0);
    // The float 0.1f widened to double is about 0.1000000015, too far from the double 0.1 for
    // EXPECT_DOUBLE_EQ, so the expected value takes the same way through float.
    EXPECT_DOUBLE_EQ(depth->max(), static_cast<double>(0.1f));
    EXPECT_DOUBLE_EQ(position->min(), -10.0);
    EXPECT_DOUBLE_EQ(position->max(), 10.0);

    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QLineSeries*>(chart->series().front());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->name(), QStringLiteral("Series1"));
    EXPECT_EQ(series->pen().color(), QColor(Qt::red));
    // 1000 steps of 0.02 from -10 to 10, with a point at both ends.
    ASSERT_EQ(series->count(), 1001);
    // Z over Y at X = 0 of the model as the panel shows it.
    velmora::ModelRegistry reference;
    // A second registry, set to the same model and given the window's own parameters, works out
    // the expected heights apart from the chart. The model is selected before it is prepared, so
    // that the parameters go to slot 3.
    reference.SelectModel(3);
    reference.PrepareModel(window.Main->Models().GetModelInfo());
    for (int i = 0; i <= 1000; ++i) {
        // 20.0 * i is worked out first and in double, so nothing is lost to integer division: i =
        // 0 gives -10, i = 500 gives 0 and i = 1000 gives 10.
        const double u = -10.0 + 20.0 * i / 1000;
        EXPECT_DOUBLE_EQ(series->at(i).x(), u) << i;
        EXPECT_DOUBLE_EQ(series->at(i).y(), static_cast<double>(reference.EvaluateModel(0.0L, u, 0.0L))) << i;
    }
    // Point 500 is at Y = 0, the model's centre, and point 0 at Y = -10, outside its radius of 5.
    // They must differ, or a flat curve would pass the loop above.
    EXPECT_NE(series->at(500).y(), series->at(0).y());

    SaveScreenshot(*window.Main, QStringLiteral("startup"));
}

// A list of parameters, as one case may have none or several, and the exact text the field must
// show for them, three decimals included.
struct SkewCase {
    std::vector<std::string> Parameters;
    const char* Shown;
};

TEST(StartUp, SkewParameterPresetsTheSkewField) {
    // Letter case and a leading dash do not matter, and "skew=" may stand inside a parameter. The
    // first one found wins, so "a=skew=1" beats "skew=2". A value that is not wholly a number
    // leaves 0, and one out of range goes to the nearer limit of 45 or -45, even -1e99999, which
    // is too large for a double.
    const SkewCase cases[] = {
        {{}, "0.000"},
        {{"skew=2.5"}, "2.500"},
        {{"SKEW=2.5"}, "2.500"},
        {{"-Skew=2.5"}, "2.500"},
        {{"a=skew=1", "skew=2"}, "1.000"},
        {{"other.ngc", "skew=-3"}, "-3.000"},  // other.ngc is taken as a program to load
        {{"skew=2.5x"}, "0.000"},
        {{"skew="}, "0.000"},
        {{"skew=90"}, "45.000"},
        {{"skew=-1e99999"}, "-45.000"},
        {{"skew=1.5e1"}, "15.000"},
        {{"skew"}, "0.000"},
    };
    for (const SkewCase& c : cases) {
        const TestWindow window(c.Parameters);
        // Joins the parameters for the failure message, which would otherwise not tell which case
        // went wrong.
        std::string parameters;
        for (const std::string& p : c.Parameters) {
            parameters += p + " ";
        }
        EXPECT_EQ(window.Find<QLineEdit>("SkewCtl")->text(), QLatin1String(c.Shown)) << parameters;
    }
}

// "velmora part.ngc" starts with the program loaded; "skew=" is read as before, wherever it stands.
TEST(StartUp, AProgramNamedOnTheCommandLineIsLoaded) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("part.ngc"));
    WriteBytes(program, "G0 Z1\n(Cut)\nG1 Z-1 F100\n");
    // The program stands alone, after "skew=" and before it, so neither may depend on the other's
    // place.
    const struct {
        std::vector<std::string> Parameters;
        const char* Skew;
    } cases[] = {
        {{NameBytes(program)}, "0.000"},
        {{"skew=2.5", NameBytes(program)}, "2.500"},
        {{NameBytes(program), "SKEW=-1"}, "-1.000"},
    };
    for (const auto& c : cases) {
        const TestWindow window(c.Parameters);
        // The load is still running when the window has been made, so the checks below have to
        // wait for it.
        window.WaitIdle();
        EXPECT_EQ(window.Main->SourceFileName(), program);
        // Three lines from the file and the load comment. That comment and "(Cut)" open the two
        // segments.
        EXPECT_EQ(window.Source()->LineCount(), 4u);
        EXPECT_EQ(window.Find<QListWidget>("toolpathListCtl")->count(), 2);
        EXPECT_EQ(window.Find<QLineEdit>("SkewCtl")->text(), QLatin1String(c.Skew));
        EXPECT_TRUE(window.Script->Errors.empty());
    }

    // A name that cannot be read is reported as a load from the dialog would be; the window stays.
    const TestWindow window({NameBytes(folder.filePath(QStringLiteral("missing.ngc")))});
    window.WaitIdle();
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_TRUE(window.Script->Errors[0].contains(QStringLiteral("missing.ngc")));
    // The load button works again after the failure, so another program can still be chosen.
    EXPECT_TRUE(window.Find<QWidget>("LoadSourceCtl")->isEnabled());
}

// The program's units, as the check finds them, beside the length fields, on the chart's axes and
// in the result box; a program that sets none is in the units of the machine.
TEST(StartUp, TheProgramsUnitsAreShownWhereLengthsAre) {
    QTemporaryDir folder;
    // The window writes a unit in two ways: the short form goes into the group title and the axis
    // titles, the words into the units label and the result box. The last program has neither G20
    // nor G21.
    const struct {
        const char* Program;
        const char* Short;
        const char* InWords;
    } cases[] = {
        {"G20\n(Cut)\nG0 X0 Y0 Z0.1\nG1 Z-0.1 F10\nG1 X1\n", "in", "inches"},
        {"G21\n(Cut)\nG0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X1\n", "mm", "millimetres"},
        {"(Cut)\nG0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X1\n", "machine units", "units of the machine"},
    };
    for (const auto& c : cases) {
        // Adds the unit to each failure message of this pass, as the checks themselves do not name
        // the case.
        SCOPED_TRACE(c.Short);
        const QString program = folder.filePath(QStringLiteral("part.ngc"));
        WriteBytes(program, c.Program);
        const TestWindow window;
        window.Load(program);
        const QString shortName = QLatin1String(c.Short);
        EXPECT_EQ(window.Find<QLabel>("UnitsCtl")->text(),
                  QStringLiteral("Lengths in ") + QLatin1String(c.InWords));
        EXPECT_EQ(window.Find<QGroupBox>("WarpDefBox")->title(),
                  QStringLiteral(" Warp Definitions (lengths in ") + shortName + QStringLiteral(") "));
        QChart* chart = window.Find<QChartView>("WarpProfileCtl")->chart();
        EXPECT_EQ(Axis(chart, Qt::AlignLeft)->titleText(),
                  QStringLiteral("Depth (") + shortName + QLatin1Char(')'));
        EXPECT_EQ(Axis(chart, Qt::AlignBottom)->titleText(),
                  QStringLiteral("Y (") + shortName + QLatin1Char(')'));
        // A loaded program has no segment ticked, so all of them are ticked before the run.
        window.Click("SelectAllSegmentsCtl");
        window.Click("VelmoraCtl");
        ASSERT_EQ(window.Script->Messages.size(), 1u);
        // The space in front makes the unit a word of its own at the end of the message.
        EXPECT_TRUE(window.Script->Messages[0].endsWith(QLatin1Char(' ') + QLatin1String(c.InWords)))
            << window.Script->Messages[0].toStdString();
    }
}

TEST(StartUp, ParseTextReportsTheDefaultLine) {
    const TestWindow window;
    // Brings the Testing page to the front, as a user would before using its button, and for the
    // screenshot at the end.
    window.Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    window.Click("ParseCtl");
    ASSERT_EQ(window.Script->Messages.size(), 1u);
    // The "Text" lines repeat the characters of the field, while the "in Use" lines give the value
    // read from them: F is "100.0" as text and 100 in use. The rebuilt line is made from the
    // values, so it ends in F100.
    EXPECT_EQ(window.Script->Messages[0].toStdString(),
              "N Text : 82120 \r\n"
              "G Text : 1 \r\n"
              "X Text : 4.5743 \r\n"
              "Y Text : 5.1650 \r\n"
              "Z Text : -0.2937 \r\n"
              "F Text : 100.0 \r\n"
              "X in Use 4.5743 \r\n"
              "Y in Use 5.1650 \r\n"
              "Z in Use -0.2937 \r\n"
              "Line Number in Use 82120 \r\n"
              "F in Use 100 \r\n"
              "Rebuilt Line : N82120G1X4.5743Y5.1650Z-0.2937F100");

    // The report is of the text in the field at the time of the click.
    auto* line = window.Find<QLineEdit>("GCodeTextCtl");
    line->clear();
    QTest::keyClicks(line, QStringLiteral("G2 I1.5 J-2"));
    window.Click("ParseCtl");
    ASSERT_EQ(window.Script->Messages.size(), 2u);
    EXPECT_EQ(window.Script->Messages[1].toStdString(),
              "G Text : 2  \r\n"
              "I Text : 1.5  \r\n"
              "J Text : -2 \r\n"
              "I in Use 1.5000 \r\n"
              "J in Use -2.0000 \r\n"
              "Rebuilt Line : G2I1.5000J-2.0000");
    SaveScreenshot(*window.Main, QStringLiteral("testing-page"));
}

TEST(StartUp, LooksTidyWhenMaximised) {
    const TestWindow window;
    // A set size stands in for maximising, so the result does not depend on the screen the test
    // runs on. Pending events are handled next, so that the layout has settled before the sizes
    // are read.
    window.Main->resize(1600, 1000);
    QCoreApplication::processEvents();
    // The text views, the segment list and the chart take the extra room.
    EXPECT_GT(window.Find<QWidget>("SourceGCodeCtl")->width(), 500);
    EXPECT_GT(window.Find<QWidget>("toolpathListCtl")->width(), 350);
    EXPECT_GT(window.Find<QWidget>("WarpProfileCtl")->width(), 700);
    EXPECT_GT(window.Find<QWidget>("SourceGCodeCtl")->height(), 450);
    EXPECT_GT(window.Find<QWidget>("WarpProfileCtl")->height(), 250);
    SaveScreenshot(*window.Main, QStringLiteral("startup-maximised"));
}

}  // namespace
