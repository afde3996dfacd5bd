#pragma once
// ElidedLabel: a one-line label that never widens what holds it. A text wider than the label is
// painted cut with "..." at its end (or middle), and the whole text is then the label's tooltip, so that a
// long status message stays readable on hover; a text that fits has no tooltip of its own. text()
// is always the whole text. Plain text only.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Sets the whole text; use this rather than setText so that the tooltip follows.
    void SetFullText(const QString& text);
    // Where the cut goes: at the end (the default), or in the middle for a file name, whose end
    // matters most.
    void SetElideMode(Qt::TextElideMode mode) {
        Mode_ = mode;
        update();
    }
    // True when the text does not fit and is painted cut.
    bool IsElided() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateToolTip();

    Qt::TextElideMode Mode_ = Qt::ElideRight;
};
