#include "ui/PanelScrollArea.h"

#include <QScreen>

namespace {

// Room the rest of the window needs beside the panels, in logical pixels.
constexpr int kSideRoom = 60;

}  // namespace

PanelScrollArea::PanelScrollArea(QWidget* panels, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(panels);
}

QSize PanelScrollArea::sizeHint() const {
    // QScrollArea caps its hint at a few dozen characters; the panels' own hint is wanted here.
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
}

QSize PanelScrollArea::minimumSizeHint() const {
    QSize panels = widget()->minimumSizeHint();
    if (const QScreen* shown = screen(); shown != nullptr) {
        const QSize room = shown->availableGeometry().size();
        panels = panels.boundedTo(QSize(room.width() - kSideRoom, room.height() / 3));
    }
    return panels.expandedTo(QScrollArea::minimumSizeHint());
}
