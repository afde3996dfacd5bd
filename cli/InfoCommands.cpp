/*
 * Each command builds its whole output in one string, hands it to Print once and returns 0.
 * RunEval and RunModels each work on a registry of their own, so parameters set for one evaluation
 * do not outlive the call. A bad number or model choice throws before anything is printed.
 */
#include "cli/InfoCommands.h"

#include <cstdio>

#include "cli/ModelChoice.h"
#include "cli/NumberOption.h"
#include "gcode/ParseReport.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int RunParse(const std::string& line) {
    // The report breaks its lines with CR LF, as the window shows it; a terminal wants LF.
    std::string report = ParseReport(line);
    std::string text;
    text.reserve(report.size() + 1);
    for (std::size_t i = 0; i < report.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR,
        // even as the last character, is kept.
        if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') {
            continue;
        }
        text += report[i];
    }
    text += '\n';
    Print(text);
    return 0;
}

int RunEval(const std::string& model, const std::vector<std::string>& params,
            const std::vector<std::string>& point) {
    // point must hold at least three texts; with fewer, at() throws std::out_of_range, which is
    // not a CliError.
    const long double x = NumberOption("X", point.at(0));
    const long double y = NumberOption("Y", point.at(1));
    const long double z = NumberOption("Z", point.at(2));
    ModelRegistry registry;
    PrepareChosenModel(registry, model, params, ParamPrecision::AsGiven);
    std::string text = FormatFixed(registry.EvaluateModel(x, y, z), 6);
    text += '\n';
    Print(text);
    return 0;
}

int RunModels() {
    const ModelRegistry registry;
    std::string text;
    for (int slot = 0; slot < kModelCount; ++slot) {
        const TModelInfo& info = registry.Slot(slot);
        AppendInt(text, slot);
        text += "  ";
        text += info.Name;
        text += '\n';
        for (int k = 0; k < kParamCount; ++k) {
            // A parameter without a label is skipped, as PrepareChosenModel cannot set it by name
            // either.
            if (!info.Labels[k].empty()) {
                text += "     ";
                text += info.Labels[k];
                text += " = ";
                AppendFixed(text, info.Params[k], 3);
                text += '\n';
            }
        }
    }
    Print(text);
    return 0;
}

}  // namespace velmora::cli
