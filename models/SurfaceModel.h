#pragma once
// The surface of one catalogue slot, as the registry keeps and evaluates it.
//
// SurfaceModel is a std::variant with one alternative per catalogue row, in slot order; rows that
// share a surface type repeat it, so the surface of slot k is always alternative k and std::visit
// goes straight to that type's Evaluate, without a virtual call or a lookup. CatalogueSurfaces gives
// every slot its row's surface, unprepared. Nothing here changes when a model is added.

#include <array>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "models/ModelCatalogue.h"

namespace velmora {

// What a model's surface offers: Prepare keeps its own, clamped copy of the values as entered and
// derives what Evaluate needs; Evaluate gives the warped depth at (x, y) for the depth z and changes
// nothing. A plain value, copied with the registry.
template <typename T>
concept Surface = std::copyable<T> &&
    requires(T& surface, const T& prepared, const TParamValues& params, long double v) {
    surface.Prepare(params);
    { prepared.Evaluate(v, v, v) } -> std::same_as<long double>;
};

namespace detail {

template <typename Rows>
struct SurfaceVariant;

template <Surface... Model>
struct SurfaceVariant<std::tuple<TCatalogueRow<Model>...>> {
    using Type = std::variant<Model...>;
};

}  // namespace detail

using SurfaceModel = detail::SurfaceVariant<std::remove_const_t<decltype(kCatalogue)>>::Type;

constexpr std::array<SurfaceModel, kModelCount> CatalogueSurfaces() {
    const auto fromRows = []<std::size_t... Slot>(std::index_sequence<Slot...>) {
        return std::array<SurfaceModel, kModelCount>{
            SurfaceModel(std::in_place_index<Slot>, std::get<Slot>(kCatalogue).Model)...};
    };
    return fromRows(std::make_index_sequence<kModelCount>{});
}

}  // namespace velmora
