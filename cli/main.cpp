// velmora-cli: the warp from the command line, for batch work and scripts.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/CheckCommand.h"
#include "cli/CliError.h"
#include "cli/InfoCommands.h"
#include "cli/MapInfoCommand.h"
#include "cli/ProjectOptions.h"
#include "cli/WarpCommand.h"
#include "util/Version.h"

namespace {

using velmora::cli::CliError;
using velmora::cli::kExitUsage;

// The strings are bound by reference: parsing writes into them, so the caller's variables must
// outlive app.parse. They must also hold their defaults before this call, since
// capture_default_str copies the current value into the help text. The option is returned so that
// a caller can later count it or reword its description.
CLI::Option* AddModelOptions(CLI::App& command, std::string& model, std::vector<std::string>& params) {
    CLI::Option* modelOption =
        command.add_option("--model", model, "Model by exact name or slot 0 to 9")->capture_default_str();
    // An option bound to a vector would otherwise take the arguments after it as further values.
    // With extra arguments off, each --param takes one: in `--param "X Radius=2.5" part.nc`,
    // part.nc is left for INPUT.
    command
        .add_option("--param", params,
                    "Set one parameter by its exact label, e.g. --param \"X Radius=2.5\" (repeatable)")
        ->type_name("LABEL=VALUE")
        ->allow_extra_args(false);
    return modelOption;
}

// The settings a clearance needs; warp adds the skew.
void AddRunOptions(CLI::App& command, velmora::cli::RunOptions& run) {
    // The ranges named in these help texts are not enforced by the parser, as no check is
    // attached: a number outside them still reaches the command.
    command.add_option("--accuracy", run.Accuracy, "X-Y step length, 0.001 to 1")->capture_default_str();
    command.add_option("--threshold", run.Threshold, "Warp only at or below this Z, -100 to 100")
        ->capture_default_str();
    command.add_option("--passes", run.Passes, "Passes, 1 to 100; a fraction adds a finishing pass")
        ->capture_default_str();
}

// The options that say how a height map is read and applied.
void AddHeightMapSettings(CLI::App& command, velmora::cli::HeightMapOptions& map) {
    command.add_option("--map-units", map.Units,
                       "Units of a map that does not store them: mm (default) or in");
    command.add_option(
        "--map-zero", map.Zero,
        "Where the map's Z is 0: first (probe), X,Y, or absolute; default: the program's origin "
        "inside the map, else the first probe");
    command.add_option("--outside", map.Outside, "Outside the map: refuse, clamp or extrapolate (one cell)")
        ->capture_default_str();
    command.add_option("--margin", map.Margin, "How far outside the map a point may lie under refuse, in mm")
        ->capture_default_str();
    command.add_option("--interpolation", map.Interpolation, "Over a grid: bilinear or bicubic")
        ->capture_default_str();
    command.add_flag("--triangulate", map.Triangulate, "Triangulate the probed points even of a grid");
}

// The filter that accepts everything matters: with one, CLI11 goes through all registered
// subcommands, while without one it gives only those already parsed. That is why this works before
// app.parse has run.
bool IsCommand(CLI::App& app, const std::string& name) {
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Runs in a fixed order: bind every option to a local, reject an unknown command word, parse, then
// hand the filled locals to the chosen command. The locals live here because the parser keeps
// references to them. A command's own exit status is returned unchanged.
int main(int argc, char** argv) {
    CLI::App app{"Velmora: warps the depths of a G-code program onto a surface."};
    app.name("velmora-cli");
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("velmora-cli ") + velmora::kVersion,
                         "Print the version and exit");

    velmora::cli::WarpOptions warp;
    CLI::App* warpCommand = app.add_subcommand("warp", "Warp a G-code program and write the result");
    // Not marked as required, because --project can supply the program instead. That one of the
    // two was given is tested after parsing.
    CLI::Option* inputOption = warpCommand->add_option("INPUT", warp.Input, "The G-code program to warp");
    std::string project;
    CLI::Option* projectOption = warpCommand->add_option(
        "--project", project,
        "Take the program and the settings from a project file the window saved; options given here win");
    // Kept so that its count can be read later: `-o ""` leaves the same empty string as no -o at
    // all, yet the first is an error and the second means standard output.
    CLI::Option* outputOption =
        warpCommand->add_option("-o,--output", warp.Output, "Write here instead of standard output");
    AddModelOptions(*warpCommand, warp.Model, warp.Params);
    AddRunOptions(*warpCommand, warp.Run);
    warpCommand->add_option("--skew", warp.Run.Skew, "X-Y skew in degrees CCW, -45 to 45")
        ->capture_default_str();
    warpCommand->add_option("--segments", warp.Segments, "Segments to warp: all, none or a list like 1,3-5")
        ->capture_default_str();
    bool quiet = false;
    warpCommand->add_flag("--no-verbose", quiet, "Leave out the explanatory comment lines");
    warpCommand->add_option("--height-map", warp.Map.File,
                            "Warp onto this probe height map too (after the model; model \"Height Map\": "
                            "the map alone)");
    AddHeightMapSettings(*warpCommand, warp.Map);
    warpCommand->add_flag("--again", warp.Again, "Apply a height map to a program already warped with one");
    // The range is tested only on a value that was typed. The default of 0, which stands for one
    // thread a core, therefore passes, while an explicit `--threads 0` is refused.
    warpCommand
        ->add_option(
            "--threads", warp.Threads,
            "Threads for the steps, 1 to 64 (default: one a core, at most 4); the output is the same "
            "for any number")
        ->check(CLI::Range(1, 64));

    velmora::cli::HeightMapOptions mapInfo;
    CLI::App* mapInfoCommand =
        app.add_subcommand("map-info", "Read a probe height map and show its surface and statistics");
    mapInfoCommand->add_option("FILE", mapInfo.File, "The height-map file")->required();
    AddHeightMapSettings(*mapInfoCommand, mapInfo);

    std::string line;
    CLI::App* parseCommand = app.add_subcommand("parse", "Show how one G-code line parses and rebuilds");
    parseCommand->add_option("LINE", line, "The G-code line")->required();

    std::string evalModel = "Elliptical Dome";
    std::vector<std::string> evalParams;
    std::vector<std::string> point;
    CLI::App* evalCommand = app.add_subcommand("eval", "The warped Z of a model at one point");
    AddModelOptions(*evalCommand, evalModel, evalParams);
    // Exactly three values are taken, kept as text for the command to read; two or four end as a
    // parse error.
    evalCommand->add_option("X Y Z", point, "The point and its depth (use -- before negative values)")
        ->expected(3)
        ->required();

    CLI::App* modelsCommand = app.add_subcommand("models", "List the models with their parameters");

    velmora::cli::CheckOptions check;
    CLI::App* checkCommand = app.add_subcommand(
        "check",
        "Report what a program holds and what the warp does with it (exit 3: refused); with --model, "
        "warp it in memory and report how the moves left at their depth clear the surface");
    checkCommand->add_option("INPUT", check.Input, "The G-code program to check")->required();
    // The shared wording does not fit here, where leaving the model out is a mode of its own, so
    // the description is replaced. The option is also counted after parsing to tell the two modes
    // apart.
    CLI::Option* checkModelOption = AddModelOptions(*checkCommand, check.Model, check.Params);
    checkModelOption->description(
        "Warp in memory onto this model (exact name or slot 0 to 9) and report "
        "the clearance; without it, only the program is read");
    AddRunOptions(*checkCommand, check.Run);

    // Looks only at the first argument, and before parsing, so that `velmora-cli wrap part.nc` is
    // answered with the list of commands. A leading dash is left to the parser, as is an empty
    // command line, which require_subcommand turns into an error.
    if (argc > 1 && argv[1][0] != '-' && !IsCommand(app, argv[1])) {
        std::fprintf(stderr,
                     "velmora-cli: unknown command \"%s\"; the commands are warp, check, map-info, parse, "
                     "eval and models.\n",
                     argv[1]);
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports help and version by throwing too, with exit code 0; app.exit prints their
        // text. Real mistakes carry a nonzero code of the library's own, which is replaced below
        // by this program's usage status.
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version
        }
        std::fprintf(stderr, "velmora-cli: %s\n", error.what());
        return kExitUsage;
    }

    try {
        // A subcommand converts to true once it has been parsed. As exactly one is required, one
        // of these branches is taken.
        if (*warpCommand) {
            warp.Verbose = !quiet;
            warp.OutputGiven = outputOption->count() > 0;
            if (projectOption->count() > 0) {
                std::vector<std::string> given;
                // These names must match the registered spellings, since get_option throws on an
                // unknown one. With `--project p --passes 2` the list holds just "--passes", so
                // the project step can tell a typed value from a default.
                for (const char* name : {"INPUT", "--model", "--accuracy", "--threshold", "--passes",
                                         "--skew", "--segments", "--no-verbose"}) {
                    if (warpCommand->get_option(name)->count() > 0) {
                        given.emplace_back(name);
                    }
                }
                velmora::cli::ApplyProject(project, given, warp);
            } else if (inputOption->count() == 0) {
                throw CliError("warp: give the program to warp, or --project FILE.");
            }
            return velmora::cli::RunWarp(warp);
        }
        if (*mapInfoCommand) {
            return velmora::cli::RunMapInfo(mapInfo);
        }
        if (*parseCommand) {
            return velmora::cli::RunParse(line);
        }
        if (*evalCommand) {
            return velmora::cli::RunEval(evalModel, evalParams, point);
        }
        if (*modelsCommand) {
            return velmora::cli::RunModels();
        }
        if (*checkCommand) {
            check.ModelGiven = checkModelOption->count() > 0;
            // Counted rather than compared with defaults: an option typed with its default value
            // still counts as given.
            for (const char* name : {"--param", "--accuracy", "--threshold", "--passes"}) {
                if (checkCommand->get_option(name)->count() > 0) {
                    check.WarpOptionsGiven.emplace_back(name);
                }
            }
            return velmora::cli::RunCheck(check);
        }
    } catch (const CliError& error) {
        std::fprintf(stderr, "velmora-cli: %s\n", error.what());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // A fixed text, so that reporting the shortage needs no string to be built.
        std::fputs("velmora-cli: there is not enough memory for this program and these settings.\n", stderr);
        return kExitUsage;
    } catch (const std::exception& error) {
        // Whatever else fails ends as one line and the usual status, never as an abort.
        std::fprintf(stderr, "velmora-cli: %s\n", error.what());
        return kExitUsage;
    }
    return kExitUsage;
}
