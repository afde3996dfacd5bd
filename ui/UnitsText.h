#pragma once
// How the window names a program's length units, as the check found them (G20, G21): short where
// a field or an axis is labelled, in words where a sentence says it. A program that sets neither
// is in the units its machine is set to, and the window says so rather than guess.

#include <QString>

#include "gcode/ModalState.h"

inline QString UnitsShort(velmora::LengthUnits units) {
    switch (units) {
        case velmora::LengthUnits::Millimetres:
            return QStringLiteral("mm");
        case velmora::LengthUnits::Inches:
            return QStringLiteral("in");
        case velmora::LengthUnits::NotSet:
            break;
    }
    return QStringLiteral("machine units");
}

inline QString UnitsInWords(velmora::LengthUnits units) {
    switch (units) {
        case velmora::LengthUnits::Millimetres:
            return QStringLiteral("millimetres");
        case velmora::LengthUnits::Inches:
            return QStringLiteral("inches");
        case velmora::LengthUnits::NotSet:
            break;
    }
    return QStringLiteral("units of the machine");
}
