#pragma once
// A registry with one model made current and prepared, for tests of what evaluates models.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "models/ModelRegistry.h"

namespace velmora::test {

// Selects the named model, applies (label, value) changes to its defaults and prepares it.
inline void PrepareNamedModel(ModelRegistry& registry, const std::string& name,
                              const std::vector<std::pair<std::string, long double>>& changes = {}) {
    const int slot = registry.FindModel(name);
    if (slot < 0) {
        throw std::invalid_argument("no model named " + name);
    }
    registry.SelectModel(static_cast<std::uint8_t>(slot));
    TModelInfo info = registry.GetModelInfo();
    for (const auto& [label, value] : changes) {
        bool found = false;
        for (int k = 0; k < kParamCount; ++k) {
            if (info.Labels[k] == label) {
                info.Params[k] = value;
                found = true;
            }
        }
        if (!found) {
            throw std::invalid_argument("no parameter " + label + " in " + name);
        }
    }
    registry.PrepareModel(info);
}

}  // namespace velmora::test
