/*
 * Draws a G-code program's toolpath, and its warped output if given, into a PNG without opening a
 * window. RenderCommandMain turns the command line into RenderOptions, creates the Qt application
 * and calls RunRender, whose exceptions it turns into a message on stderr and an exit code.
 * RunRender checks the options, prepares the model, builds the scenes and, on request, the
 * surface, then lets ScenePainter draw them into an image. The scenes and the mesh are locals that
 * the picture only points to, so they must live until the painting is done.
 */
#include "ui/render/RenderCommand.h"

#include <CLI/CLI.hpp>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>

#include "cli/CliError.h"
#include "cli/ModelChoice.h"
#include "cli/ProgramInput.h"
#include "cli/SegmentChoice.h"
#include "files/AtomicFileWriter.h"
#include "files/ProgramFile.h"
#include "scene/SceneDeltaZ.h"
#include "scene/SurfaceMesh.h"
#include "scene/ToolpathSceneBuilder.h"
#include "ui/preview/ScenePainter.h"

namespace velmora {
namespace {

using cli::CliError;

// These limits hold for each side, and the error text in PictureSize repeats them, so change both
// together. At 4 bytes a pixel the largest picture takes 256 million bytes.
constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 8000;

// One of the words an option allows, or a CliError naming the option and the words.
std::size_t Choice(const std::string& option, const std::string& value,
                   const std::vector<std::string>& words) {
    // The match is exact, including case, and the result is the word's position, so callers depend
    // on the order of the list they pass.
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (value == words[k]) {
            return k;
        }
    }
    std::string allowed;
    for (std::size_t k = 0; k < words.size(); ++k) {
        // Puts commas between the words and "or" before the last: "top or iso", "source, output or
        // both".
        allowed += (k == 0 ? "" : k + 1 == words.size() ? " or " : ", ") + words[k];
    }
    throw CliError(option + ": \"" + value + "\" is not one of " + allowed + ".");
}

// Splits at the first x only. In "800x600x2" the height text is "600x2", which toInt refuses;
// without an x both flags stay false, and a number too large for an int also fails.
QSize PictureSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    bool wideOk = false;
    bool highOk = false;
    const int wide = x == std::string::npos ? 0 : QString::fromStdString(text.substr(0, x)).toInt(&wideOk);
    const int high = x == std::string::npos ? 0 : QString::fromStdString(text.substr(x + 1)).toInt(&highOk);
    if (!wideOk || !highOk || wide < kSmallestSide || high < kSmallestSide || wide > kLargestSide ||
        high > kLargestSide) {
        throw CliError("--size: \"" + text + "\" is not WIDTHxHEIGHT in pixels, each 64 to 8000.");
    }
    return {wide, high};
}

// The PNG is made complete in memory first, so a picture that cannot be encoded never gets as far
// as the file. Commit comes after the whole write.
void WritePicture(const QImage& image, const std::string& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw CliError("Cannot make the PNG picture for \"" + fileName + "\".");
    }
    try {
        AtomicFileWriter file(fileName);
        file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        file.Commit();
    } catch (const FileError& error) {
        throw CliError(error.what());
    }
}

}  // namespace

int RunRender(const RenderOptions& options) {
    // Every option is read before anything is.
    if (options.Picture.empty()) {
        throw CliError("-o/--output: the picture's file name is missing or empty.");
    }
    const bool top = Choice("--view", options.View, {"top", "iso"}) == 0;
    // Without --show the choice follows --warped: both scenes when an output is given, else the
    // source alone. An explicit choice that needs the output is checked against --warped below.
    const std::string show =
        options.Show.empty() ? (options.Warped.empty() ? "source" : "both") : options.Show;
    const std::size_t shown = Choice("--show", show, {"source", "output", "both"});
    const bool surface = Choice("--surface", options.Surface, {"off", "on"}) == 1;
    const bool byChange = Choice("--colour", options.Colour, {"z", "dz"}) == 1;
    const QSize size = PictureSize(options.Size);
    if (shown != 0 && options.Warped.empty()) {
        throw CliError("--show " + show + ": the output to show is missing; give it with --warped.");
    }
    if (byChange && options.Warped.empty()) {
        throw CliError("--colour dz: the change in Z is the output's; give the output with --warped.");
    }
    const RunSettings settings = cli::ReadRunSettings(options.Run, true);
    const cli::SegmentChoice segmentChoice(options.Segments);
    ModelRegistry registry;
    cli::PrepareChosenModel(registry, options.Model, options.Params, cli::ParamPrecision::AsField);

    const cli::ProgramInput program = cli::LoadProgramInput(options.Input);
    // The ticks can only be worked out now, because the number of segments is known once the
    // program is loaded.
    const std::vector<bool> ticks = segmentChoice.Ticks(program.Segments.size());
    const ToolpathScene source =
        ToolpathSceneBuilder::Build(SceneProgramOf(program.Lines, &program.Segments, &ticks));
    // A refusal is not fatal: the warning goes to stderr, and the picture of the part before it is
    // still written with exit code 0.
    if (source.Refusal()) {
        std::fprintf(stderr, "velmora render: warning: %s: %s The picture shows the program up to there.\n",
                     options.Input.c_str(), source.Refusal()->Message.c_str());
    }
    std::optional<ToolpathScene> output;
    if (!options.Warped.empty()) {
        std::vector<std::string> lines;
        try {
            lines = ReadProgramFile(options.Warped);
        } catch (const FileError& error) {
            throw CliError(error.what());
        }
        output = ToolpathSceneBuilder::Build(SceneProgramOf(lines));
        // The output was built from its lines alone; its change in Z is attached here with the
        // source scene, its segments, the run settings and the model, so those must be ready
        // first.
        SceneDeltaZ::Attach(*output, source, program.Segments, settings, registry);
    }
    std::optional<SurfaceMesh> mesh;
    if (surface) {
        // The surface spans the source's extent, even when only the output is shown. The output's
        // extent serves only when the source has none.
        const SceneBounds& extent = !source.Bounds().Empty || !output ? source.Bounds() : output->Bounds();
        mesh = BuildSurfaceMesh(registry, extent, settings.WarpThreshold);
    }

    ScenePicture picture;
    picture.Source = shown != 1 ? &source : nullptr;
    picture.Output = shown != 0 && output ? &*output : nullptr;
    picture.Surface = mesh ? &*mesh : nullptr;
    picture.View = top ? SceneViewKind::Top : SceneViewKind::Iso;
    picture.Colouring = byChange ? SceneColouring::ByDeltaZ : SceneColouring::ByZ;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ScenePainter::BackgroundColour());
    {
        // The block ends the painter, and with it the painting on the image, before WritePicture
        // reads the pixels.
        QPainter painter(&image);
        ScenePainter(picture).Paint(painter, image.rect());
    }
    WritePicture(image, options.Picture);
    return 0;
}

int RenderCommandMain(int argc, char** argv) {
    // Drawing into an image needs no display: the picture is the same with or without one.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        // Has to happen before the QGuiApplication below is constructed, as Qt picks its platform
        // then. A platform already set in the environment is kept.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    CLI::App app{"Write a PNG picture of a program's toolpath and of its warped output."};
    app.name("velmora render");
    RenderOptions options;
    app.add_option("INPUT", options.Input, "The source G-code program")->required();
    app.add_option("--warped", options.Warped, "Its warped output, to show and compare");
    app.add_option("-o,--output", options.Picture, "The PNG file to write")->required();
    app.add_option("--view", options.View, "top or iso")->capture_default_str();
    app.add_option("--show", options.Show, "source, output or both (default: both with --warped)");
    app.add_option("--surface", options.Surface, "on or off: the model's surface at the threshold")
        ->capture_default_str();
    app.add_option("--colour", options.Colour, "z, or dz: the warp's change in Z along the output")
        ->capture_default_str();
    app.add_option("--size", options.Size, "WIDTHxHEIGHT in pixels")->capture_default_str();
    app.add_option("--model", options.Model, "Model by exact name or slot 0 to 8")->capture_default_str();
    // Each --param takes exactly one value, so an INPUT written after it is not swallowed as
    // another parameter.
    app.add_option("--param", options.Params,
                   "Set one parameter by its exact label, e.g. --param \"X Radius=2.5\"")
        ->type_name("LABEL=VALUE")
        ->allow_extra_args(false);
    app.add_option("--accuracy", options.Run.Accuracy, "X-Y step length of the run, 0.001 to 1")
        ->capture_default_str();
    app.add_option("--threshold", options.Run.Threshold, "Warp threshold, -100 to 100")
        ->capture_default_str();
    app.add_option("--passes", options.Run.Passes, "Passes of the run, 1 to 100")->capture_default_str();
    app.add_option("--skew", options.Run.Skew, "X-Y skew of the run in degrees CCW")->capture_default_str();
    app.add_option("--segments", options.Segments, "Ticked segments: all, none or a list like 1,3-5")
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help by an exception as well, with exit code 0; app.exit then prints the
        // help and returns 0. Real mistakes get one message under the command's name.
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help
        }
        std::fprintf(stderr, "velmora render: %s\n", error.what());
        return cli::kExitUsage;
    }
    // Qt is told of one argument only, the program's name, so it does not look through this
    // command's own options. QGuiApplication keeps a reference to the count, so the variable must
    // outlive it.
    int applicationArgc = 1;
    QGuiApplication application(applicationArgc, argv);
    try {
        return RunRender(options);
    } catch (const CliError& error) {
        std::fprintf(stderr, "velmora render: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, from which bad_alloc derives, to give a plain message in
        // place of the library's text.
        std::fputs("velmora render: there is not enough memory for this program.\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora render: %s\n", error.what());
    }
    // Each of the handlers above ends here, so a failed run gives the same exit code as a wrong
    // option.
    return cli::kExitUsage;
}

}  // namespace velmora
