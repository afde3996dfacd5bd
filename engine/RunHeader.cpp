/*
 * Builds each header line as a single string and appends it at once, so the order of the calls is
 * the order in the output; model and settings are only read.
 */
#include "engine/RunHeader.h"

#include "util/NumberFormat.h"

namespace velmora {
namespace {

void AddValueLine(OutputProgram& output, std::string_view prefix, long double value, int decimals,
                  std::string_view suffix) {
    std::string line(prefix);
    AppendFixed(line, value, decimals);
    line += suffix;
    output.AddLine(line);
}

}  // namespace

void AppendRunHeader(OutputProgram& output, const TModelInfo& model, const RunSettings& settings) {
    output.AddLine("( Warped Toolpath Output created by Orlwick : Velmora <2012-04-24> <quenby> )");
    output.AddLine("( Warping Model Description )");
    output.AddLine("(         Name = " + model.Name + " )");
    output.AddLine("(         Parameters )");
    for (int k = 0; k < kParamCount; ++k) {
        // A slot with an empty label gets no line, whatever its value.
        if (!model.Labels[k].empty()) {
            AddValueLine(output, "(             " + model.Labels[k] + " = ", model.Params[k], 3, " )");
        }
    }
    output.AddLine("( End of Warping Model Description )");
    AddValueLine(output, "( X-Y Accuracy = ", settings.XYAccuracy, 3, " )");
    AddValueLine(output, "( Warp Threshold = ", settings.WarpThreshold, 3, " )");
    // Passes of 1 leave this line out; 1.5 gives "( Passes = 1.50 )".
    if (settings.MultiPass()) {
        AddValueLine(output, "( Passes = ", settings.Passes, 2, " )");
    }
    // Angles within 0.0005 of zero get no line; a clockwise skew prints as a negative number.
    if (settings.SkewActive()) {
        AddValueLine(output, "( X-Y Skewed by ", settings.SkewAngle, 3, " degrees CCW )");
    }
}

}  // namespace velmora
