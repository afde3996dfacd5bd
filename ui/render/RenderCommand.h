#pragma once
// `velmora render`: a picture of a program's toolpath, and of its warped output, written as a PNG
// without a display, for reports and scripts. A subcommand of the window's program, so that the
// command-line tool stays free of Qt.
//
//   velmora render part.ngc [--warped out.ngc] -o part.png [--view top|iso]
//       [--show source|output|both] [--surface on|off] [--colour z|dz] [--size WxH]
//       [--model M --param "Label=v"... --accuracy A --threshold T --passes P --skew S]
//       [--segments all|none|1,3-5]
//
// The source is read as the window loads it, its segments ticked as --segments says (all by
// default); the output as written. The model and the run options are those of `velmora-cli
// warp`: they place the surface (at the threshold, over the source's extent) and let the picture
// find the warp's change in Z along the output (--colour dz). The picture is drawn by the
// window's fallback view (ui/preview/ScenePainter.h) into an image of --size pixels (1200x900 by
// default) and written atomically: a failure never leaves a truncated file. Runs with no display:
// the Qt platform is "offscreen" unless QT_QPA_PLATFORM says otherwise. Exit status 0 when the
// picture is written (a program refused at a line is drawn up to it, with a warning), 2 with one
// message on standard error for a mistake in the options or a file that cannot be read or
// written.

#include <string>
#include <vector>

#include "cli/RunOptions.h"

namespace velmora {

struct RenderOptions {
    std::string Input;
    std::string Warped;  // empty: no output
    std::string Picture;
    std::string View = "top";
    std::string Show;  // empty: both with an output, else the source
    std::string Surface = "off";
    std::string Colour = "z";
    std::string Size = "1200x900";
    std::string Model = "Elliptical Dome";
    std::vector<std::string> Params;
    cli::RunOptions Run;
    std::string Segments = "all";
};

// Gives the exit status; throws cli::CliError for mistakes in the options or unusable files.
int RunRender(const RenderOptions& options);

// Reads the command line (argv[0] is "render") and runs the command, printing any mistake.
int RenderCommandMain(int argc, char** argv);

}  // namespace velmora
