#pragma once
// LineNumberMargin: the strip at the left of a program text view that numbers the lines in sight,
// level with them, right-aligned, in the view's font.
//
// Line i of the view is numbered FirstNumber + i. A loaded program's line 0 is the load comment,
// so a source view numbers from 0: each of the file's lines then shows its own number, the one the
// check, the run's progress and every message give. Only the lines in sight are painted, so the
// margin costs the same at ten lines or ten million. Its width follows the widest number the view
// can show.

#include <QWidget>
#include <cstddef>

class ProgramTextView;

class LineNumberMargin : public QWidget {
  public:
    LineNumberMargin(ProgramTextView& view, std::size_t firstNumber);

    std::size_t FirstNumber() const { return FirstNumber_; }
    // The number shown beside line `line` of the view.
    QString NumberText(std::size_t line) const;
    // The width the margin needs for the view's lines as they are now.
    int NeededWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ProgramTextView& View_;
    std::size_t FirstNumber_;
};
