// The toolpath view's shaders. The path colours are written into the source as constants from
// ToolpathColours.h, so the shader and the legend never disagree.

#include "ui/preview/ToolpathShaders.h"

#include <QVector3D>

#include "ui/preview/ToolpathColours.h"

namespace {

// The 'f' format always writes a decimal point and four digits, and QString::number ignores the
// locale, so 1 becomes 1.0000, a valid GLSL float in any locale.
QString Vec3(const QVector3D& colour) {
    return QStringLiteral("vec3(%1, %2, %3)")
        .arg(QString::number(colour.x(), 'f', 4), QString::number(colour.y(), 'f', 4),
             QString::number(colour.z(), 'f', 4));
}

// Attributes as the scene's vertex lays them out: position, change in Z, line and kind bits.
const char* const kPathVertexHead = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aDeltaZ;
layout(location = 2) in uint aLineAndKind;
uniform mat4 uViewProjection;
uniform int uSkipRapids;
flat out vec4 vColour;
flat out int vDrop;
)";

// The highlight colour wins over everything. Rapids (kind 0) and kept moves (kind 3) keep their
// own colours in every mode; the mode matters only to the other two kinds. On the ramp, a range of
// -2 to 2 and a value of 1 give t = 0.75 and the colour (1, 0.5, 0). A range without width gives
// 0.5, the middle, instead of a division by zero.
QString PathVertexSource() {
    using namespace toolpathcolours;
    // The arg call applies to the second literal only and fills its eight markers in one pass, so
    // their numbers must match the order of the arguments. The two dimmings combine by multiplying
    // what is left of the colour: with uMix and the unticked mix both 0.5, the result is 0.75
    // background.
    return QLatin1String(kPathVertexHead) +
           QStringLiteral(R"(
uniform int uColourMode;
uniform vec2 uRange;
uniform float uMix;
uniform int uHighlight;
uniform int uTicks;
vec3 Ramp(float t) {
    t = clamp(t, 0.0, 1.0);
    return clamp(vec3(1.5 - abs(4.0 * t - 3.0), 1.5 - abs(4.0 * t - 2.0), 1.5 - abs(4.0 * t - 1.0)), 0.0, 1.0);
}
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    uint kind = (aLineAndKind >> 28u) & 3u;
    vDrop = (uSkipRapids != 0 && kind == 0u) ? 1 : 0;
    if (uHighlight != 0) {
        vColour = vec4(%1, 1.0);
        return;
    }
    vec3 colour;
    if (kind == 0u) {
        colour = %2;
    } else if (kind == 3u) {
        colour = %3;
    } else if (uColourMode == 2) {
        colour = kind == 1u ? %4 : %5;
    } else {
        float value = uColourMode == 0 ? aPosition.z : aDeltaZ;
        float span = uRange.y - uRange.x;
        if (isnan(value)) {
            colour = %6;
        } else {
            colour = Ramp(span > 0.0 ? (value - uRange.x) / span : 0.5);
        }
    }
    float mixing = uMix;
    if (uTicks != 0 && (aLineAndKind & 0x40000000u) == 0u) {
        mixing = 1.0 - (1.0 - mixing) * (1.0 - %7);
    }
    vColour = vec4(mix(colour, %8, mixing), 1.0);
}
)")
               .arg(Vec3(kHighlight), Vec3(kRapid), Vec3(kKept), Vec3(kCut), Vec3(kArcStep),
                    Vec3(kUnknownDelta), QString::number(kUntickedMix, 'f', 3), Vec3(kBackground));
}

// A pick id is the vertex index plus one, with the scene in the top bit, spread over the four
// bytes of an RGBA8 pixel. The provoking vertex is a segment's last, the vertex the move arrives at.
QString PickVertexSource() {
    // Vertex 299 of the output has id 300 with the top bit set, giving the bytes 44, 1, 0 and 128.
    // The first vertex gives 1, so an id of 0 never stands for it. Dividing by 255 lets an 8-bit
    // target store each byte exactly; blending or smoothing would mix ids into wrong ones.
    return QLatin1String(kPathVertexHead) + QStringLiteral(R"(
uniform int uSceneBit;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    uint kind = (aLineAndKind >> 28u) & 3u;
    vDrop = (uSkipRapids != 0 && kind == 0u) ? 1 : 0;
    uint id = uint(gl_VertexID) + 1u;
    if (uSceneBit != 0) {
        id |= 0x80000000u;
    }
    vColour = vec4(float(id & 255u), float((id >> 8u) & 255u), float((id >> 16u) & 255u),
                   float((id >> 24u) & 255u)) / 255.0;
}
)");
}

// Shared by the path and pick programs, so skipped rapids leave no pixels in either. A vertex
// shader cannot remove a primitive, so it passes vDrop on and the fragments are discarded here.
const char* const kPathFragmentSource = R"(#version 330 core
flat in vec4 vColour;
flat in int vDrop;
out vec4 fragColour;
void main() {
    if (vDrop != 0) {
        discard;
    }
    fragColour = vColour;
}
)";

const char* const kPlainVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vColour = aColour;
}
)";

const char* const kPlainFragmentSource = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour;
}
)";

// The steps stop at the first failure, so error holds that step's log; on success it is left
// alone. After a failure program still points to an object, but one that is not linked.
bool Link(std::unique_ptr<QOpenGLShaderProgram>& program, const QString& vertex, const QString& fragment,
          QString& error) {
    program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !program->link()) {
        error = program->log();
        return false;
    }
    return true;
}

// One struct serves both programs. A uniform a program lacks, such as uSceneBit in the path
// program, gets location -1, and OpenGL ignores a value set there.
PathUniforms FindUniforms(QOpenGLShaderProgram& program) {
    PathUniforms uniforms;
    uniforms.ViewProjection = program.uniformLocation("uViewProjection");
    uniforms.ColourMode = program.uniformLocation("uColourMode");
    uniforms.Range = program.uniformLocation("uRange");
    uniforms.Mix = program.uniformLocation("uMix");
    uniforms.Highlight = program.uniformLocation("uHighlight");
    uniforms.SkipRapids = program.uniformLocation("uSkipRapids");
    uniforms.SceneBit = program.uniformLocation("uSceneBit");
    uniforms.Ticks = program.uniformLocation("uTicks");
    return uniforms;
}

}  // namespace

// Needs a current context, since compiling and linking happen in it. Paths(), Picks() and Plain()
// dereference their pointers, so they may be used only after this has returned true: a failure at
// the first program leaves the others null.
bool ToolpathShaders::Build() {
    const QString fragment = QLatin1String(kPathFragmentSource);
    if (!Link(Paths_, PathVertexSource(), fragment, Error_) ||
        !Link(Picks_, PickVertexSource(), fragment, Error_) ||
        !Link(Plain_, QLatin1String(kPlainVertexSource), QLatin1String(kPlainFragmentSource), Error_)) {
        return false;
    }
    PathUniforms_ = FindUniforms(*Paths_);
    PickUniforms_ = FindUniforms(*Picks_);
    PlainViewProjection_ = Plain_->uniformLocation("uViewProjection");
    return true;
}
