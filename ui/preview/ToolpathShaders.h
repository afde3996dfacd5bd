#pragma once
// The toolpath view's GLSL 3.30 core programs: one for the paths, whose colour comes from the
// vertex's kind, Z, change in Z and tick bit through uniforms (so a change of colour mode never
// touches a buffer), one for pick ids, and one for plain coloured vertices (axes, surface).
//
// Build() compiles and links all three in the current context and finds their uniforms; it
// returns false, with the log in Error(), where the context cannot.

#include <QOpenGLShaderProgram>
#include <QString>
#include <memory>

struct PathUniforms {
    int ViewProjection = -1;
    int ColourMode = -1;  // 0 by Z, 1 by change in Z, 2 by kind
    int Range = -1;       // vec2: the low and high ends of the ramp
    int Mix = -1;         // how far into the background (dimmed source)
    int Highlight = -1;   // 1: every move in the highlight colour
    int SkipRapids = -1;  // 1: rapids are not drawn (the wide pass over cuts)
    int SceneBit = -1;    // pick ids: 1 for the output scene
    int Ticks = -1;       // 1: moves of unticked segments are dimmed (the source)
};

class ToolpathShaders {
  public:
    bool Build();
    QString Error() const { return Error_; }

    QOpenGLShaderProgram& Paths() { return *Paths_; }
    QOpenGLShaderProgram& Picks() { return *Picks_; }
    QOpenGLShaderProgram& Plain() { return *Plain_; }
    const PathUniforms& PathUniform() const { return PathUniforms_; }
    const PathUniforms& PickUniform() const { return PickUniforms_; }
    int PlainViewProjection() const { return PlainViewProjection_; }

  private:
    std::unique_ptr<QOpenGLShaderProgram> Paths_;
    std::unique_ptr<QOpenGLShaderProgram> Picks_;
    std::unique_ptr<QOpenGLShaderProgram> Plain_;
    PathUniforms PathUniforms_;
    PathUniforms PickUniforms_;
    int PlainViewProjection_ = -1;
    QString Error_;
};
