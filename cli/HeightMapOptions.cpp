/*
 * Turns the map options' texts into typed settings, and those settings plus a file into a loaded
 * map. LoadHeightMapOption reads every setting before it opens the file, so a mistyped option is
 * reported even when the file is bad too. Errors of the file reader and of the map loader both
 * leave as CliError with their message unchanged, so a caller has one type to catch for them.
 */
#include "cli/HeightMapOptions.h"

#include <cmath>

#include "cli/CliError.h"
#include "cli/NumberOption.h"
#include "files/FileError.h"
#include "files/ProgramFile.h"
#include "heightmap/HeightMapError.h"
#include "util/NumberFormat.h"

namespace velmora::cli {

HeightMapSettings ReadHeightMapSettings(const HeightMapOptions& options) {
    HeightMapSettings settings;
    // An empty text matches no branch and leaves the default of HeightMapSettings in place; the
    // zero below works the same way. The outside policy and the interpolation have no such case,
    // so an empty text is refused there.
    if (options.Units == "mm") {
        settings.Units = MapUnits::Millimetres;
    } else if (options.Units == "in") {
        settings.Units = MapUnits::Inches;
    } else if (!options.Units.empty()) {
        throw CliError("--map-units: \"" + options.Units + "\" is neither mm nor in.");
    }

    if (options.Zero == "first") {
        settings.Zero = MapZero::FirstProbe;
    } else if (options.Zero == "absolute") {
        settings.Zero = MapZero::Absolute;
    } else if (!options.Zero.empty()) {
        const std::size_t comma = options.Zero.find(',');
        long double x = 0.0L;
        long double y = 0.0L;
        // The comma test must come first: with no comma, comma + 1 wraps to 0 and the whole text
        // would be read as Y. "10,-5" gives X 10 and Y -5; an infinite or NaN coordinate is
        // refused.
        if (comma == std::string::npos || !ReadFieldNumber(options.Zero.substr(0, comma), x) ||
            !ReadFieldNumber(options.Zero.substr(comma + 1), y) || !std::isfinite(x) || !std::isfinite(y)) {
            throw CliError("--map-zero: \"" + options.Zero + "\" is not first, absolute or a point X,Y.");
        }
        settings.Zero = MapZero::Point;
        settings.ZeroX = static_cast<double>(x);
        settings.ZeroY = static_cast<double>(y);
    }

    if (options.Outside == "refuse") {
        settings.Outside = OutsidePolicy::Refuse;
    } else if (options.Outside == "clamp") {
        settings.Outside = OutsidePolicy::Clamp;
    } else if (options.Outside == "extrapolate") {
        settings.Outside = OutsidePolicy::Extrapolate;
    } else {
        throw CliError("--outside: \"" + options.Outside + "\" is not refuse, clamp or extrapolate.");
    }

    const long double margin = NumberOption("--margin", options.Margin);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. Both 0 and 1000 pass.
    if (!(margin >= 0.0L) || margin > 1000.0L) {
        throw CliError("--margin: " + options.Margin + " is not a margin of 0 to 1000 mm.");
    }
    settings.MarginMm = static_cast<double>(margin);

    if (options.Interpolation == "bilinear") {
        settings.Interpolation = GridInterpolation::Bilinear;
    } else if (options.Interpolation == "bicubic") {
        settings.Interpolation = GridInterpolation::Bicubic;
    } else {
        throw CliError("--interpolation: \"" + options.Interpolation + "\" is neither bilinear nor bicubic.");
    }
    settings.Triangulate = options.Triangulate;
    return settings;
}

std::optional<HeightMap> LoadHeightMapOption(const HeightMapOptions& options) {
    // Without a file the other map options are not read at all.
    if (options.File.empty()) {
        return std::nullopt;
    }
    const HeightMapSettings settings = ReadHeightMapSettings(options);
    std::string bytes;
    try {
        bytes = ReadFileBytes(options.File);
    } catch (const FileError& error) {
        throw CliError(error.what());
    }
    try {
        return HeightMap::Load(bytes, options.File, settings);
    } catch (const HeightMapError& error) {
        throw CliError(error.what());
    }
}

}  // namespace velmora::cli
