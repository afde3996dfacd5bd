#pragma once
// `velmora-cli warp`: loads a program as the window's load does, scans its segments, warps it
// once and writes the output lines, each ended by CR LF, to a file (atomically) or to standard
// output, as the run makes them: memory stays flat whatever the output's size. Reports "<n> lines
// created", the lowest Z, the lowest clearance over the surface and the lowest cut on standard
// error, after a warning for each construct that is kept or passed through as written and one
// for the moves that pass below the surface (engine/ClearanceCheck.h).
// A program the check refuses gives one message naming its line, exit status 3, and no output.
// Every option is checked before anything is read or written.
// With --height-map the map is applied after the model (the "Height Map" model: the map alone);
// the summary adds the range of its corrections and of the warped depths. A warped point outside
// the map (as --outside allows) refuses the program with its line named, exit status 3, and so
// does a program already warped with a map unless --again is given. With a map, standard output
// gets the program only once the run is through (a file is written atomically in any case).

#include <string>
#include <vector>

#include "cli/HeightMapOptions.h"
#include "cli/RunOptions.h"

namespace velmora::cli {

struct WarpOptions {
    std::string Input;
    std::string Output;        // empty: standard output
    bool OutputGiven = false;  // -o was given: its name must not be empty
    std::string Model = "Elliptical Dome";
    std::vector<std::string> Params;
    RunOptions Run;
    std::string Segments = "all";
    bool Verbose = true;
    HeightMapOptions Map;
    bool Again = false;  // warp a program that was warped with a height map already
    int Threads = 0;     // threads for the steps of long moves; 0: one a core (the bytes never change)
};

// Gives the exit status; throws CliError for mistakes in the options or an unreadable input.
int RunWarp(const WarpOptions& options);

}  // namespace velmora::cli
