#pragma once
// "Plane 1": the plane through (P0, P1, P2) with slopes P3 along X and P4 along Y. Where the plane
// lies below zero the depth is lowered by how far it lies below, but never by more than dZ = P5
// (taken as a magnitude); where it lies at or above zero the depth is left alone.
//
// Prepare derives the plane coefficients and keeps |P5|; Evaluate gives the warped depth. Extended
// precision throughout; any values are accepted.

#include "models/ModelInfo.h"

namespace velmora {

class PlaneModel {
  public:
    void Prepare(const TParamValues& params);
    long double Evaluate(long double x, long double y, long double z) const;

  private:
    // The plane as a·X + b·Y + h + d = 0, h the height. Zero until the first Prepare: a flat plane
    // at height zero, which leaves every depth alone.
    long double A_ = 0.0L;
    long double B_ = 0.0L;
    long double D_ = 0.0L;
    long double MaxDepth_ = 0.0L;
};

}  // namespace velmora
