/*
 * Loads the map, gathers the report in one string and writes it only when complete, so a map that
 * fails to load prints no partial report.
 */
#include "cli/MapInfoCommand.h"

#include <cstdio>

#include "cli/CliError.h"

namespace velmora::cli {

int RunMapInfo(const HeightMapOptions& options) {
    if (options.File.empty()) {
        throw CliError("map-info: no height-map file given.");
    }
    // Never empty here: nullopt comes back only for an empty file name, refused above.
    const std::optional<HeightMap> map = LoadHeightMapOption(options);
    std::string text = "File: " + map->FileName() + "\n";
    text += "SHA-256: " + map->Sha256() + "\n";
    text += "Format: " + std::string(MapFormatName(map->Probes().Format)) + "\n";
    text += "Units: " + std::string(map->UnitName()) + "\n";
    text += "Zero: " + map->ZeroText() + "\n";
    text += "Outside: " + map->OutsideText() + "\n";
    for (const std::string& line : DescribeMapStatistics(map->Statistics(), std::string(map->UnitName()))) {
        text += line + "\n";
    }
    // The flush brings out a write error that buffering would otherwise hide until exit.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        throw CliError("Cannot write to standard output.");
    }
    return 0;
}

}  // namespace velmora::cli
