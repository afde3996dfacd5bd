/*
 * Reads the four texts by the rules of their fields, one after another, so when several are bad
 * the error names the first in the order accuracy, threshold, passes, skew.
 */
#include "cli/RunOptions.h"

#include "cli/NumberOption.h"
#include "engine/SettingFields.h"

namespace velmora::cli {

RunSettings ReadRunSettings(const RunOptions& options, bool verbose) {
    const float accuracy = FieldNumberOption("--accuracy", options.Accuracy, kAccuracyField.Rules);
    const float threshold = FieldNumberOption("--threshold", options.Threshold, kThresholdField.Rules);
    const float passes = FieldNumberOption("--passes", options.Passes, kPassesField.Rules);
    const float skew = FieldNumberOption("--skew", options.Skew, kSkewField.Rules);
    return RunSettings::FromFields(accuracy, threshold, passes, skew, verbose);
}

}  // namespace velmora::cli
