#pragma once
// The settings of one warp run, taken from the four numeric fields of code generation.
//
// The fields hold 32-bit floats; a run widens them to extended precision and keeps them in safe
// ranges: the accuracy is the absolute value clamped into 0.001 .. 1 (in double precision), the
// passes the absolute value clamped into 1 .. 100; threshold and skew angle are taken as they are
// (their fields keep them within -100 .. 100 and -45 .. 45 degrees).

namespace velmora {

struct RunSettings {
    long double XYAccuracy = 0.01L;    // X-Y step length aimed at
    long double WarpThreshold = 0.0L;  // moves above this Z are not warped
    long double Passes = 1.0L;         // whole passes, plus a finishing pass for a fraction
    long double SkewAngle = 0.0L;      // degrees, counter-clockwise positive
    long double SkewSine = 0.0L;       // sin(SkewAngle)
    bool VerboseComments = true;       // explanatory comment lines in the output

    static RunSettings FromFields(float accuracy, float threshold, float passes, float skewAngle,
                                  bool verbose);

    // The skew shears the output only when the angle is at least this far from zero.
    bool SkewActive() const;
    // A passes line and roughing-pass comments appear only for more than one pass.
    bool MultiPass() const;
    // The whole number of roughing passes (1 to 100), and whether a finishing pass follows them
    // (the passes have a fraction).
    int RoughingPasses() const;
    bool FinishingPassDue() const;
};

}  // namespace velmora
