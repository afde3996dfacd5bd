#include "cli/ModelChoice.h"

#include "cli/CliError.h"
#include "cli/NumberOption.h"
#include "engine/SettingFields.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

// The tenth parameter has no field in the window: it keeps the model's own value.
constexpr int kParamsWithField = 9;

int ResolveSlot(const ModelRegistry& registry, const std::string& model) {
    const int byName = registry.FindModel(model);
    if (byName >= 0) {
        return byName;
    }
    // A slot number: digits only, below the model count (more than one digit once there are ten).
    if (!model.empty() && model.size() <= 3 && model.find_first_not_of("0123456789") == std::string::npos &&
        std::stoi(model) < kModelCount) {
        return std::stoi(model);
    }
    std::string message = "--model: unknown model \"" + model +
                          "\"; give its exact name as 'velmora-cli models' lists it, or its slot 0 to ";
    AppendInt(message, kModelCount - 1);
    message += ".";
    throw CliError(message);
}

int ResolveLabel(const TModelInfo& info, const std::string& label) {
    for (int k = 0; k < kParamCount; ++k) {
        if (!info.Labels[k].empty() && info.Labels[k] == label) {
            return k;
        }
    }
    // The names are listed as they must be typed, so that a near miss is easy to mend.
    std::string names;
    for (int k = 0; k < kParamCount; ++k) {
        if (!info.Labels[k].empty()) {
            names += names.empty() ? "\"" : ", \"";
            names += info.Labels[k];
            names += '"';
        }
    }
    throw CliError("--param: the model \"" + info.Name + "\" has no parameter \"" + label +
                   "\"; its parameters are " + names + ".");
}

}  // namespace

void PrepareChosenModel(ModelRegistry& registry, const std::string& model,
                        const std::vector<std::string>& params, ParamPrecision precision) {
    registry.SelectModel(static_cast<std::uint8_t>(ResolveSlot(registry, model)));
    TModelInfo info = registry.GetModelInfo();

    if (precision == ParamPrecision::AsField) {
        for (int k = 0; k < kParamsWithField; ++k) {
            info.Params[k] = HoldValueAsField(info.Params[k], kParameterField);
        }
    }
    for (const std::string& param : params) {
        const std::size_t equals = param.find('=');
        if (equals == std::string::npos) {
            throw CliError("--param: \"" + param + "\" is not of the form LABEL=VALUE.");
        }
        const std::string label = param.substr(0, equals);
        const std::string text = param.substr(equals + 1);
        const int k = ResolveLabel(info, label);
        const std::string option = "--param \"" + label + "\"";
        info.Params[k] = precision == ParamPrecision::AsField
                             ? FieldNumberOption(option, text, kParameterField)
                             : NumberOption(option, text);
    }
    registry.PrepareModel(info);
}

}  // namespace velmora::cli
