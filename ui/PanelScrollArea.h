#pragma once
// PanelScrollArea: holds panels that keep their full size where the screen has room and scroll
// where it has not. Its hints are the panels' own, except that its minimum never asks for more
// than a third of the screen's height or its width less a margin: on a small screen (a laptop at 150 %)
// the window around it can shrink to the screen and the panels scroll instead of pushing the
// window past the screen's edge; on a larger one nothing scrolls and nothing changes.

#include <QScrollArea>

class PanelScrollArea : public QScrollArea {
    Q_OBJECT

  public:
    explicit PanelScrollArea(QWidget* panels, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
