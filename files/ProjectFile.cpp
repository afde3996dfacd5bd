/*
 * Turns a project's JSON text into checked settings and back into text. Reading is all or nothing:
 * the first problem found throws ProjectError, so a caller gets either complete settings or none.
 * ReadProjectFile loads the bytes, lets ParseProject check them key by key, then resolves a
 * relative source; parameter labels are checked last, when the model is known. Writing goes the
 * other way, through ProjectJson to an atomic file write, and leaves out whatever is unset. The
 * two directions share key names but no table, so a new setting needs a branch in ParseProject,
 * its error text and ProjectJson.
 */
#include "files/ProjectFile.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/SettingFields.h"
#include "files/FileError.h"
#include "files/ProgramFile.h"
#include "models/ModelCatalogue.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

// Never returns, so the code after a failed check can rely on the check having passed.
[[noreturn]] void Refuse(const std::string& name, const std::string& reason) {
    throw ProjectError(name + ": " + reason + "; the project was not used.");
}

double ReadNumber(const Json& value, const std::string& name, const std::string& key) {
    if (!value.is_number()) {
        Refuse(name, "\"" + key + "\" must be a number");
    }
    return value.get<double>();
}

// Both limits are themselves accepted. The message prints the number and the limits with the
// field's own count of decimals.
double ReadFieldNumber(const Json& value, const std::string& name, const std::string& key,
                       const FloatFieldRules& rules) {
    const double number = ReadNumber(value, name, key);
    if (number < rules.MinValue || number > rules.MaxValue) {
        Refuse(name, "\"" + key + "\" is " + FormatFixed(number, rules.Decimals) + ", outside " +
                         FormatFixed(rules.MinValue, rules.Decimals) + " to " +
                         FormatFixed(rules.MaxValue, rules.Decimals));
    }
    return number;
}

// JSON keeps booleans apart from numbers, so 0 and 1 are refused here.
bool ReadBool(const Json& value, const std::string& name, const std::string& key) {
    if (!value.is_boolean()) {
        Refuse(name, "\"" + key + "\" must be true or false");
    }
    return value.get<bool>();
}

std::string ReadString(const Json& value, const std::string& name, const std::string& key) {
    if (!value.is_string()) {
        Refuse(name, "\"" + key + "\" must be a text");
    }
    return value.get<std::string>();
}

// The parameters are checked against the model's labels once both are read.
void CheckParameters(const ProjectSettings& settings, const std::string& name) {
    // Without a model the labels are checked against the elliptical dome's. A named model was
    // already found in the catalogue by ParseProject, so the slot is not negative here.
    const int slot = settings.Model ? CatalogueSlot(*settings.Model) : kEllipticalDomeSlot;
    const TCatalogueEntry& entry = CatalogueEntry(slot);
    for (const auto& [label, value] : settings.Parameters) {
        bool known = false;
        for (const std::string_view modelLabel : entry.Labels) {
            // Empty catalogue labels are skipped, so a parameter named "" is refused rather than
            // matched to one of them.
            known = known || (!modelLabel.empty() && modelLabel == label);
        }
        if (!known) {
            std::string names;
            for (const std::string_view modelLabel : entry.Labels) {
                if (!modelLabel.empty()) {
                    names += names.empty() ? "\"" : ", \"";
                    names += modelLabel;
                    names += '"';
                }
            }
            Refuse(name, "the model \"" + std::string(entry.Name) + "\" has no parameter \"" + label +
                             "\"; its parameters are " + names);
        }
    }
}

}  // namespace

ProjectSettings ParseProject(const std::string& text, const std::string& name, bool sourceRequired) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test refuses together with arrays and bare values.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Refuse(name, "this is not a Velmora project (a JSON object)");
    }
    ProjectSettings settings;
    bool hasSource = false;
    for (const auto& [key, value] : root.items()) {
        if (key == "source") {
            settings.Source = ReadString(value, name, key);
            // An empty "source" counts as none, so it is refused below when a source is required.
            hasSource = !settings.Source.empty();
        } else if (key == "model") {
            settings.Model = ReadString(value, name, key);
            if (CatalogueSlot(*settings.Model) < 0) {
                Refuse(name, "there is no model \"" + *settings.Model + "\"");
            }
        } else if (key == "parameters") {
            if (!value.is_object()) {
                Refuse(name, "\"parameters\" must map each parameter's name to its value");
            }
            for (const auto& [label, number] : value.items()) {
                // ReadNumber puts quotes around the key it is given, so this spliced key makes the
                // message read: "parameters": "X Radius" must be a number.
                settings.Parameters.emplace_back(label, ReadNumber(number, name, "parameters\": \"" + label));
            }
        } else if (key == "accuracy") {
            settings.Accuracy = ReadFieldNumber(value, name, key, kAccuracyField.Rules);
        } else if (key == "threshold") {
            settings.Threshold = ReadFieldNumber(value, name, key, kThresholdField.Rules);
        } else if (key == "passes") {
            settings.Passes = ReadFieldNumber(value, name, key, kPassesField.Rules);
        } else if (key == "skew") {
            settings.Skew = ReadFieldNumber(value, name, key, kSkewField.Rules);
        } else if (key == "verbose") {
            settings.Verbose = ReadBool(value, name, key);
        } else if (key == "autosave") {
            settings.Autosave = ReadBool(value, name, key);
        } else if (key == "segments") {
            if (!value.is_array()) {
                Refuse(name, "\"segments\" must list segment numbers, such as [1, 3]");
            }
            std::vector<int> segments;
            for (const Json& segment : value) {
                // The type is tested first because get would throw the library's own exception on
                // a text. 1.0 is refused as it is not an integer, and an unsigned value too large
                // for long long turns negative and fails the lower limit. The upper limit keeps
                // the cast to int exact.
                if (!segment.is_number_integer() || segment.get<long long>() < 1 ||
                    segment.get<long long>() > 1'000'000'000) {
                    Refuse(name, "\"segments\" must list segment numbers from 1, such as [1, 3]");
                }
                segments.push_back(static_cast<int>(segment.get<long long>()));
            }
            // An empty list is kept as a set but empty value, distinct from a missing key, and
            // ProjectJson writes it back as [].
            settings.Segments = std::move(segments);
        } else {
            Refuse(name, "unknown key \"" + key +
                             "\"; the keys are source, model, parameters, accuracy, threshold, passes, "
                             "skew, verbose, autosave and segments");
        }
    }
    if (sourceRequired && !hasSource) {
        Refuse(name, "it names no program (\"source\")");
    }
    // This waits for the end of the loop because "parameters" may stand before "model" in the
    // file.
    CheckParameters(settings, name);
    return settings;
}

ProjectSettings ReadProjectFile(const std::string& fileName) {
    std::string text;
    try {
        text = ReadFileBytes(fileName);
    } catch (const FileError& error) {
        // Rethrown as ProjectError, so a caller handles an unreadable file and a refused project
        // alike.
        throw ProjectError(error.what());
    }
    // A source is required here, so the path below is never empty; an empty one would count as
    // relative and become the folder itself.
    ProjectSettings settings = ParseProject(text, fileName);
    // A relative source lies beside the project, wherever the reader stands.
    const std::filesystem::path source(settings.Source);
    if (source.is_relative()) {
        // "/cnc/job.json" with the source "part.ngc" gives "/cnc/part.ngc"; a project named
        // without a folder leaves the source as written.
        settings.Source = (std::filesystem::path(fileName).parent_path() / source).string();
    }
    return settings;
}

std::string ProjectJson(const ProjectSettings& settings) {
    Json root = Json::object();
    if (!settings.Source.empty()) {
        root["source"] = settings.Source;
    }
    if (settings.Model) {
        root["model"] = *settings.Model;
    }
    if (!settings.Parameters.empty()) {
        Json parameters = Json::object();
        for (const auto& [label, value] : settings.Parameters) {
            // A label listed twice keeps its first place and takes the last value.
            parameters[label] = value;
        }
        root["parameters"] = parameters;
    }
    const std::pair<const char*, const std::optional<double>*> numbers[] = {
        {"accuracy", &settings.Accuracy},
        {"threshold", &settings.Threshold},
        {"passes", &settings.Passes},
        {"skew", &settings.Skew}};
    for (const auto& [key, number] : numbers) {
        // This asks whether the setting is set, not whether it is nonzero: a threshold of 0 is
        // written.
        if (*number) {
            root[key] = **number;
        }
    }
    if (settings.Verbose) {
        root["verbose"] = *settings.Verbose;
    }
    if (settings.Autosave) {
        root["autosave"] = *settings.Autosave;
    }
    if (settings.Segments) {
        root["segments"] = *settings.Segments;
    }
    return root.dump(2) + "\n";
}

void WriteProjectFile(const std::string& fileName, const ProjectSettings& settings) {
    // The text is complete before the write begins, so a failure while building it leaves an
    // existing file as it was.
    WriteFileAtomically(fileName, ProjectJson(settings));
}

}  // namespace velmora
