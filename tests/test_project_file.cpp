// Project files: what a good one gives, the one clear sentence each kind of bad one gives, and
// writing and reading back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/FileError.h"
#include "files/ProgramFile.h"
#include "files/ProjectFile.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;

// Checks the path from JSON text to ProjectSettings and back. ParseProject gets the text and a
// file name, which it uses to label its errors, and either returns settings or throws
// ProjectError. ProjectJson goes the other way, so its output is fed to ParseProject again and
// compared field by field. ReadProjectFile starts from a path on disk and is tried here only with
// one that cannot be opened. The tests share no state and can run in any order.
TEST(ProjectFile, AGoodFileGivesEverySetting) {
    const ProjectSettings settings = ParseProject(R"({
        "source": "/home/me/part.ngc",
        "model": "Plane 1",
        "parameters": {"Slope along X": 0.25, "dZ": -2},
        "accuracy": 0.02, "threshold": -1.5, "passes": 2.5, "skew": 10,
        "verbose": false, "autosave": true,
        "segments": [1, 3]
    })",
                                                  "p.json");
    EXPECT_EQ(settings.Source, "/home/me/part.ngc");
    EXPECT_EQ(settings.Model, "Plane 1");
    // Fatal on purpose: the next lines index elements 0 and 1, which would be out of bounds if the
    // size were wrong.
    ASSERT_EQ(settings.Parameters.size(), 2u);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma between the template types.
    EXPECT_EQ(settings.Parameters[0], (std::pair<std::string, double>{"Slope along X", 0.25}));
    EXPECT_EQ(settings.Parameters[1], (std::pair<std::string, double>{"dZ", -2.0}));
    EXPECT_EQ(settings.Accuracy, 0.02);
    EXPECT_EQ(settings.Threshold, -1.5);
    EXPECT_EQ(settings.Passes, 2.5);
    EXPECT_EQ(settings.Skew, 10.0);
    // Comparing with false also demands that a value was given; testing the field by itself would
    // only ask whether it is set.
    EXPECT_EQ(settings.Verbose, false);
    EXPECT_EQ(settings.Autosave, true);
    EXPECT_EQ(settings.Segments, (std::vector<int>{1, 3}));

    // Only the source is needed; the rest keeps the window's values.
    const ProjectSettings minimal = ParseProject(R"({"source": "a.ngc"})", "p.json");
    EXPECT_EQ(minimal.Source, "a.ngc");
    // Each operand asks whether a value is present, not what it is, so a single setting filled in
    // by the parser makes this fail.
    EXPECT_FALSE(minimal.Model || minimal.Accuracy || minimal.Verbose || minimal.Segments);
    EXPECT_TRUE(minimal.Parameters.empty());
}

TEST(ProjectFile, ABadFileIsOneClearSentenceNamingTheFileAndTheKey) {
    const struct {
        const char* Text;
        // Only a part of the message, so a row can stop early, as the "X Radius" one does after
        // the first parameter name. The "Radius" row gives no model, yet expects "Elliptical
        // Dome": parameters without a model are checked against that one.
        const char* Says;
    } cases[] = {
        {"not json at all", "is not a Velmora project"},
        {R"([1, 2])", "is not a Velmora project"},
        {R"({})", "names no program (\"source\")"},
        {R"({"source": ""})", "names no program (\"source\")"},
        {R"({"source": 5})", "\"source\" must be a text"},
        {R"({"source": "a.ngc", "colour": "red"})", "unknown key \"colour\""},
        {R"({"source": "a.ngc", "accuracy": "0.01"})", "\"accuracy\" must be a number"},
        {R"({"source": "a.ngc", "accuracy": 5})", "\"accuracy\" is 5.000, outside 0.001 to 1.000"},
        {R"({"source": "a.ngc", "skew": -90})", "\"skew\" is -90.000, outside -45.000 to 45.000"},
        {R"({"source": "a.ngc", "passes": 0.5})", "\"passes\" is 0.5, outside 1.0 to 100.0"},
        {R"({"source": "a.ngc", "verbose": 1})", "\"verbose\" must be true or false"},
        {R"({"source": "a.ngc", "model": "Hyperbolic Paraboloid"})",
         "there is no model \"Hyperbolic Paraboloid\""},
        {R"({"source": "a.ngc", "model": 3})", "\"model\" must be a text"},
        {R"({"source": "a.ngc", "parameters": [1, 2]})", "\"parameters\" must map each parameter's name"},
        {R"({"source": "a.ngc", "parameters": {"dZ": true}})", "\"parameters\": \"dZ\" must be a number"},
        {R"({"source": "a.ngc", "model": "Plane 1", "parameters": {"X Radius": 2}})",
         "the model \"Plane 1\" has no parameter \"X Radius\"; its parameters are \"X on plane\""},
        {R"({"source": "a.ngc", "parameters": {"Radius": 2}})",
         "the model \"Elliptical Dome\" has no parameter"},
        {R"({"source": "a.ngc", "segments": "1,3"})", "\"segments\" must list segment numbers"},
        {R"({"source": "a.ngc", "segments": [0]})", "\"segments\" must list segment numbers from 1"},
        {R"({"source": "a.ngc", "segments": [1.5]})", "\"segments\" must list segment numbers from 1"},
    };
    for (const auto& c : cases) {
        try {
            ParseProject(c.Text, "/work/p.json");
            // Not fatal, so the remaining rows still run after one is wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const ProjectError& error) {
            const std::string message = error.what();
            EXPECT_THAT(message, HasSubstr(c.Says)) << c.Text;
            // With a start position of 0, rfind can match only at index 0, which makes this a
            // "starts with" check.
            EXPECT_EQ(message.rfind("/work/p.json: ", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(ProjectFile, WrittenSettingsReadBackTheSame) {
    ProjectSettings settings;
    settings.Source = "/home/me/a (1).ngc";
    settings.Model = "Scale & Shift";
    // These names must belong to the model chosen above, since ParseProject rejects a parameter
    // its model does not have.
    settings.Parameters = {{"Z Scale factor", 1.5}, {"Z Shift", -0.125}};
    settings.Accuracy = 0.005;
    // Zero here and false for Autosave are set values, and must not be dropped on writing as if
    // they were absent.
    settings.Threshold = 0.0;
    settings.Passes = 3.0;
    settings.Skew = -2.5;
    settings.Verbose = true;
    settings.Autosave = false;
    settings.Segments = std::vector<int>{2};
    const std::string text = ProjectJson(settings);
    const ProjectSettings back = ParseProject(text, "p.json");
    EXPECT_EQ(back.Source, settings.Source);
    EXPECT_EQ(back.Model, settings.Model);
    EXPECT_EQ(back.Parameters, settings.Parameters);
    // Exact equality, so the written number needs enough digits to give back the same double.
    EXPECT_EQ(back.Accuracy, settings.Accuracy);
    EXPECT_EQ(back.Threshold, settings.Threshold);
    EXPECT_EQ(back.Passes, settings.Passes);
    EXPECT_EQ(back.Skew, settings.Skew);
    EXPECT_EQ(back.Verbose, settings.Verbose);
    EXPECT_EQ(back.Autosave, settings.Autosave);
    EXPECT_EQ(back.Segments, settings.Segments);
    // The source comes first, as a reader of the file looks for it.
    EXPECT_EQ(text.find("\"source\""), text.find('"'));
}

TEST(ProjectFile, AFileThatCannotBeReadIsNamed) {
    try {
        ReadProjectFile("/no/such/folder/p.json");
        ADD_FAILURE() << "read a missing file";
    } catch (const ProjectError& error) {
        // Only the path is required; the rest of the wording is left free.
        EXPECT_THAT(std::string(error.what()), HasSubstr("/no/such/folder/p.json"));
    }
}

}  // namespace
}  // namespace velmora
