#pragma once
// One warp model's description as the registry stores it and hands it out.
//
// TModelInfo is a plain value: copying it copies every field and shares nothing. Params hold the
// values as the user entered them (unclamped, extended precision, in the units of the G-code
// program); the models clamp only the copy they prepare from.

#include <array>
#include <string>

namespace velmora {

inline constexpr int kParamCount = 10;

// Ten extended-precision parameter values, index k named by the label at index k.
using TParamValues = std::array<long double, kParamCount>;

// Parameter names of one model, indices 0 to 9; an empty name marks an index the model does not use.
using TLabelSet = std::array<std::string, kParamCount>;

struct TModelInfo {
    TParamValues Params{};
    TLabelSet Labels;
    std::string Name;
};

}  // namespace velmora
