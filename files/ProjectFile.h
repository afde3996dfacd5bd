#pragma once
// A Velmora project: the program to warp and every setting of a run, kept in a small JSON file so
// that a warp can be set up again, in the window or by `velmora-cli warp --project FILE`.
//
//   {
//     "source": "/home/me/part.ngc",
//     "model": "Elliptical Dome",
//     "parameters": { "X Radius": 20, "dZ": 0.5 },
//     "accuracy": 0.01, "threshold": 0, "passes": 1, "skew": 0,
//     "verbose": true, "autosave": false,
//     "segments": [1, 3]
//   }
//
// Every key is optional but "source"; a missing one keeps the window's start value. "model" is a
// model's exact name; "parameters" names its parameters by their exact labels (those left out keep
// the model's values); the four numbers must lie in their fields' ranges; "segments" lists the
// ticked segments from 1. Reading checks the whole file before anything uses it: a file that is no
// JSON object, an unknown key, a value of the wrong type, an unknown model or label, a number out
// of its range or a missing source throws ProjectError with one sentence naming the file and the
// key. Numbers are JSON numbers, which never pass through the locale. A relative source is taken
// from the project file's folder.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class ProjectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ProjectSettings {
    std::string Source;  // empty only where no program is named (kept settings)
    std::optional<std::string> Model;
    std::vector<std::pair<std::string, double>> Parameters;  // label and value, in file order
    std::optional<double> Accuracy;
    std::optional<double> Threshold;
    std::optional<double> Passes;
    std::optional<double> Skew;
    std::optional<bool> Verbose;
    std::optional<bool> Autosave;
    std::optional<std::vector<int>> Segments;  // ticked, from 1
};

// Reads a project from JSON text; `name` names it in messages. With sourceRequired false a text
// without "source" is accepted (settings kept between starts of the window).
ProjectSettings ParseProject(const std::string& text, const std::string& name, bool sourceRequired = true);
ProjectSettings ReadProjectFile(const std::string& fileName);

// The settings as JSON text, the keys in the order shown above; unset ones are left out.
std::string ProjectJson(const ProjectSettings& settings);
// Writes atomically; throws FileError.
void WriteProjectFile(const std::string& fileName, const ProjectSettings& settings);

}  // namespace velmora
