#pragma once
// The elliptical dome: centre (P0, P1), radii P2 along X and P3 along Y, height dZ = P4, exponent
// N = P5. Inside the ellipse the depth is lowered by (1 - c^N)·dZ, c the cosine of π/2 times the
// point's elliptical radius, so Z at the centre and Z - dZ at the rim; outside by dZ. A negative dZ
// makes a dish: Z + dZ at the centre, Z at the rim and outside.
//
// Prepare clamps the radii to 0.1 .. 10000 (magnitudes) and N to 0.1 .. 50 in the working
// parameters and derives KX, KY; Evaluate reads them and gives the warped depth. Extended
// precision throughout. Never raises a point above Z.

#include "models/ModelInfo.h"

namespace velmora {

class EllipticalDome {
  public:
    void Prepare(TParamValues& workParams);
    long double Evaluate(const TParamValues& workParams, long double x, long double y, long double z) const;

  private:
    bool NegativeDZ = false;
    // π/2 over each radius, so the cosine's argument needs no division per point. Zero until the
    // first Prepare: every point then sits at the top of a dome without rim.
    long double KX = 0.0L;
    long double KY = 0.0L;
};

}  // namespace velmora
