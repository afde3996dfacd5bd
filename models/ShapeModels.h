#pragma once
// The six shape models: an inner ellipse or rectangle centred on (P0, P1) with X size P2 and Y size
// P3 (radii or half sizes), an outer one larger by the border width P4, and a profile that lowers
// the depth by up to dZ = P5 across the band between them, shaped by the exponent N = P6.
//
// Prepare keeps its own copy of the parameters with P2, P3, P4 (and N for the roundover and frame
// profiles) clamped, and derives the outer sizes; Evaluate gives the warped depth. Parameters,
// arguments and result are extended precision; the ramp between the shapes is double precision
// (see Ramps.h). With dZ >= 0 nothing is raised above Z and nothing is lowered below Z - dZ; a
// negative dZ turns the profile over (the inside sinks by |dZ|).

#include "models/ModelInfo.h"

namespace velmora {

enum class ShapeRamp { Elliptical, Rectangular };

enum class ShapeProfile {
    Roundover,  // quarter cosine to the power N, from Z at the inner shape to Z - dZ at the outer
    Edgeover,   // straight bevel over the band
    Frame,      // ridge: Z - dZ inside and outside, Z in the middle of the band
};

struct ShapeKind {
    ShapeRamp Ramp;
    ShapeProfile Profile;
    // False for the rectangular roundover alone: a negative or zero size becomes the lower bound
    // instead of its magnitude, and its N may reach 100 rather than 50.
    bool SizesAsMagnitudes = true;
    double MaxN = 50.0;
};

class ShapeModel {
  public:
    explicit constexpr ShapeModel(ShapeKind kind) : Kind_(kind) {}

    void Prepare(const TParamValues& params);
    long double Evaluate(long double x, long double y, long double z) const;

  private:
    ShapeKind Kind_;
    // Everything zero until the first Prepare: every point then counts as outside, which divides
    // by nothing.
    long double CentreX_ = 0.0L;
    long double CentreY_ = 0.0L;
    long double DZ_ = 0.0L;
    long double N_ = 0.0L;
    bool NegativeDZ_ = false;
    // The shapes' sizes as the ramps take them: rounded to double once, here.
    double InnerX_ = 0.0;
    double InnerY_ = 0.0;
    double OuterX_ = 0.0;
    double OuterY_ = 0.0;
};

}  // namespace velmora
