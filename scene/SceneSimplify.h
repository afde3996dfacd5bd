#pragma once
// Chord-simplified line strips of a scene's polylines, for drawing at a level of detail.
//
// In: the scene's vertices and where its polylines start; a tolerance in program units. Out:
// indices into the vertices, one line strip per polyline, kSceneRestart between strips. A vertex
// is dropped only when the chord between the kept vertices around it passes within the tolerance
// of it, in 3D, so the drawn path never leaves the full path by more than the tolerance. Chords
// never run across a change of move kind or of tick (so colours stay where they belong), nor
// over more than kMaxSimplifyRun vertices;
// every polyline's first and last vertex is kept. A polyline of one vertex is a strip of one.

#include <cstdint>
#include <vector>

#include "gcode/ModalState.h"
#include "scene/ToolpathScene.h"

namespace velmora {

inline constexpr int kMaxSimplifyRun = 64;

std::vector<std::uint32_t> SimplifiedStrips(const std::vector<SceneVertex>& vertices,
                                            const std::vector<std::uint32_t>& polylineStarts,
                                            float tolerance);

// The tolerance of a level of detail in the program's units: 0.002 mm still, 0.05 mm while the
// view moves (0 for full detail). A program that never sets its units is taken in inches, the
// finer reading of the same figures.
float SimplifyTolerance(SceneDetail detail, LengthUnits units);

}  // namespace velmora
