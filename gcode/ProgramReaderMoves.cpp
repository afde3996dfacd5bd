// Step 6 of ProgramReader::Read (gcode/ProgramReader.h): what kind of move a line makes once its
// target is known: a straight move, an arc with its centre, or one hole of a canned cycle, and
// what the check report notes about it.

#include <optional>

#include "gcode/ArcCentre.h"
#include "gcode/LineRefused.h"
#include "gcode/LineWords.h"
#include "gcode/ProgramReader.h"

namespace velmora {

// 6. The kind of move, and what the report notes about it.
void ProgramReader::ClassifyMove(const ParsedLine& line, const LineWords& words, bool happensOnce,
                                 LineReading& reading) {
    switch (State_.Motion) {
        case MotionMode::Clockwise:
        case MotionMode::CounterClockwise:
            ClassifyArc(line, words, reading);
            break;
        case MotionMode::Cycle:
            ClassifyCycleHole(words, reading);
            break;
        case MotionMode::None:
        case MotionMode::Rapid:
        case MotionMode::Linear:
        case MotionMode::Probe:
        default:
            reading.Kind = LineKind::Straight;
            reading.Note(Construct::StraightMove);
            break;
    }
    if ((reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc) &&
        (words.OtherAxes || happensOnce)) {
        reading.Note(words.OtherAxes ? Construct::OtherAxes : Construct::WordsNotRepeated);
        reading.Kind = LineKind::KeptMove;
    }
    if (!reading.StartsKnown()) {
        reading.Note(Construct::UnknownPosition);
    }
    if (State_.Units == LengthUnits::Inches) {
        reading.Note(Construct::InchUnits);
    }
}

// An arc in the active plane, with its centre from I/J/K (relative, or absolute under G90.1) or R.
void ProgramReader::ClassifyArc(const ParsedLine& line, const LineWords& words, LineReading& reading) const {
    reading.Kind = LineKind::Arc;
    reading.Clockwise = State_.Motion == MotionMode::Clockwise;
    reading.Plane = State_.Plane;
    if (reading.MotionWord < 0) {
        reading.Note(Construct::ModalMotion);
    }
    const PlaneAxes axes = AxesOf(State_.Plane);
    if (State_.Plane != ArcPlane::XY) {
        reading.Note(Construct::ArcOtherPlane);
    }
    const bool hasOffset = words.Offset[axes.U] || words.Offset[axes.V];
    if (FirstValue(line, 'P') && *FirstValue(line, 'P') != 1.0L) {
        throw LineRefused("an arc of several turns (P) is not one Velmora can follow");
    }
    if (hasOffset && words.R) {
        throw LineRefused("an arc with both a radius (R) and a centre (I, J, K)");
    }
    if (!hasOffset && !words.R) {
        throw LineRefused("an arc without a centre (I, J, K) or a radius (R)");
    }
    const AxisPosition& position = State_.Position;
    const bool startKnown = position.Known[axes.U] && position.Known[axes.V];
    const bool endKnown = reading.TargetKnown[axes.U] && reading.TargetKnown[axes.V];
    const PlanePoint start{position.Value[axes.U], position.Value[axes.V]};
    const PlanePoint end{reading.Target[axes.U], reading.Target[axes.V]};
    reading.WholeCircle = startKnown && endKnown && EndsWhereItStarts(start, end);
    if (hasOffset) {
        if (State_.AbsoluteArcCentre) {
            reading.Note(Construct::ArcAbsoluteCentre);
            if (!words.Offset[axes.U] || !words.Offset[axes.V]) {
                throw LineRefused("an arc with an absolute centre (G90.1) needs both of its centre words");
            }
            reading.Centre[axes.U] = *words.Offset[axes.U] - start.U;
            reading.Centre[axes.V] = *words.Offset[axes.V] - start.V;
        } else {
            reading.Note(Construct::ArcIJ);
            reading.Centre[axes.U] = words.Offset[axes.U].value_or(0.0L);
            reading.Centre[axes.V] = words.Offset[axes.V].value_or(0.0L);
        }
        if (startKnown && endKnown) {
            CheckEndOnCircle(start, {reading.Centre[axes.U], reading.Centre[axes.V]}, end, State_.Units);
        }
    } else {
        reading.Note(Construct::ArcR);
        if (startKnown && endKnown) {
            const PlanePoint centre = CentreFromRadius(start, end, *words.R, reading.Clockwise, State_.Units);
            reading.Centre[axes.U] = centre.U;
            reading.Centre[axes.V] = centre.V;
        }
    }
}

// One hole of a canned cycle: its Z and R are kept from hole to hole.
void ProgramReader::ClassifyCycleHole(const LineWords& words, LineReading& reading) {
    reading.Note(Construct::CannedCycle);
    if (State_.Incremental) {
        throw LineRefused("an incremental canned cycle (G91) is not one Velmora can warp");
    }
    if (State_.Plane != ArcPlane::XY) {
        throw LineRefused("a canned cycle outside the X-Y plane is not one Velmora can warp");
    }
    if (words.R) {
        State_.CycleR = *words.R;
        State_.CycleRKnown = true;
    }
    if (words.Axis[kAxisZ]) {
        State_.CycleZ = *words.Axis[kAxisZ];
        State_.CycleZKnown = true;
    }
    if (!State_.CycleRKnown || !State_.CycleZKnown) {
        throw LineRefused("a canned cycle without its Z or R");
    }
    reading.Kind = LineKind::CycleHole;
    reading.HoleZ = State_.CycleZ;
    reading.HoleR = State_.CycleR;
    // After the hole the tool waits at R (G99) or back at the level where the cycles began, when
    // that is higher (G98).
    reading.Target[kAxisZ] = State_.CycleR;
    reading.TargetKnown[kAxisZ] = true;
    if (!State_.RetractToR) {
        if (!State_.CycleStartZKnown) {
            reading.TargetKnown[kAxisZ] = false;
        } else if (State_.CycleStartZ > State_.CycleR) {
            reading.Target[kAxisZ] = State_.CycleStartZ;
        }
    }
}

}  // namespace velmora
