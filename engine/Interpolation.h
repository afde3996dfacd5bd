#pragma once
// What the move interpolators read besides the move itself.

#include "engine/ArcTurnCache.h"
#include "engine/StepWorkers.h"
#include "models/ModelRegistry.h"

namespace velmora {

struct InterpolationContext {
    long double XYAccuracy;      // 0.001 to 1
    long double WarpThreshold;   // moves above this Z keep their depth
    const ModelRegistry& Model;  // prepared current model: EvaluateModel gives the warped Z
    // When set, a long move's steps are computed on its threads; the buffers get the same values.
    StepWorkers* Workers = nullptr;
    // When set, arcs that turn through the angles of a recent arc take its cosines and sines.
    ArcTurnCache* Turns = nullptr;
};

// Calls step(j) for j = first .. last: on the context's workers when it has them, else in order.
template <class Step>
void ForEachStep(const InterpolationContext& context, int first, int last, Step&& step) {
    if (context.Workers != nullptr) {
        context.Workers->ForEach(first, last, step);
        return;
    }
    for (int j = first; j <= last; ++j) {
        step(j);
    }
}

// As ForEachStep, and hands steps(from, to) every step in order, in ranges, on the caller's thread:
// on the context's workers each range as soon as it is computed, else all at once at the end.
template <class Step, class Steps>
void ForEachStepInOrder(const InterpolationContext& context, int first, int last, Step&& step,
                        Steps&& steps) {
    if (context.Workers != nullptr) {
        context.Workers->ForEachInOrder(first, last, step, steps);
        return;
    }
    for (int j = first; j <= last; ++j) {
        step(j);
    }
    if (first <= last) {
        steps(first, last);
    }
}

}  // namespace velmora
