#pragma once
// The elliptical dome: centre (P0, P1), radii P2 along X and P3 along Y, height dZ = P4, exponent
// N = P5. Inside the ellipse the depth is lowered by (1 - c^N)·dZ, c the cosine of π/2 times the
// point's elliptical radius, so Z at the centre and Z - dZ at the rim; outside by dZ. A negative dZ
// makes a dish: Z + dZ at the centre, Z at the rim and outside.
//
// Prepare keeps its own copy of the parameters with the radii clamped to 0.1 .. 10000 (magnitudes)
// and N to 0.1 .. 50, and derives KX, KY; Evaluate gives the warped depth. Extended precision
// throughout. Never raises a point above Z.

#include "models/ModelInfo.h"

namespace velmora {

class EllipticalDome {
  public:
    void Prepare(const TParamValues& params);
    long double Evaluate(long double x, long double y, long double z) const;

  private:
    // Everything zero until the first Prepare: every point then sits at the top of a dome without
    // rim.
    long double CentreX_ = 0.0L;
    long double CentreY_ = 0.0L;
    long double RadiusX_ = 0.0L;
    long double RadiusY_ = 0.0L;
    long double DZ_ = 0.0L;
    long double N_ = 0.0L;
    bool NegativeDZ_ = false;
    // π/2 over each radius, so the cosine's argument needs no division per point.
    long double KX_ = 0.0L;
    long double KY_ = 0.0L;
};

}  // namespace velmora
