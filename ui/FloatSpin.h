#pragma once
// FloatSpin: a one-line numeric field with a small up/down button at its right edge.
//
// The field holds one 32-bit float and keeps no copy of it: Value() reads the text on every call
// with the value rules of util/FloatField.h (the whole text must be a number; it is clamped into
// MinValue .. MaxValue unless the two are equal; text that is not a number gives LastGoodValue; a
// number too large for a float gives MinValue), and setValue() writes the clamped value through
// FormatStr ("%.Nf") with a point, whatever the locale, so the window and the command line hold
// the very same floats. A text change emits textChanged, the field's change event. Typed
// characters are limited to + - digits E e . and control characters other than carriage return;
// a refused key beeps. Return or Enter is no typed character: it accepts the value as leaving the
// field does (the text rewritten clamped and formatted, no beep) and goes no further, so it
// neither reaches the line edit nor presses a default button.
//
// The up and down buttons, the arrow keys and the mouse wheel step through StepUp and StepDown,
// so that all of them clamp, format and signal alike; a read-only field only beeps. A step adds or
// takes Increment, or, when the field has step values (setStepValues), moves to the next of those
// above or below the value, so that a field whose sensible values span decades (0.001 to 1) never
// jumps from one end to the other. The wheel steps once per notch (an angle delta of 120, up for
// StepUp); the smaller deltas of high-resolution wheels and touchpads add up, and a step is taken
// each time they reach a whole notch. The wheel is the field's only while it has the focus: a
// wheel turned over a field on its way down a scrolled panel is ignored and scrolls the panel, as
// it does over a disabled field. A focused enabled field takes every vertical wheel event, partial
// or whole, read-only or not, so that a wheel meant for the field never also scrolls what holds
// it. A horizontal wheel is not the field's and goes on to its parent.

#include <QLineEdit>
#include <QString>
#include <optional>
#include <vector>

#include "util/FloatField.h"

class QToolButton;

class FloatSpin : public QLineEdit {
    Q_OBJECT

  public:
    explicit FloatSpin(QWidget* parent = nullptr);

    float Value();
    void setValue(float value);
    // Value rounded to the nearest integer, halves to even; saturates at the 32-bit limits.
    int IntValue();
    void setIntValue(int value);

    QString FormatStr() const { return FormatStr_; }
    // A format of the form "%.Nf" or "%W.Nf"; any other format keeps the decimals it had.
    void setFormatStr(const QString& format);
    float MinValue() const { return Rules_.MinValue; }
    void setMinValue(float value) { Rules_.MinValue = value; }
    float MaxValue() const { return Rules_.MaxValue; }
    void setMaxValue(float value) { Rules_.MaxValue = value; }
    float Increment() const { return Increment_; }
    void setIncrement(float value) { Increment_ = value; }
    // Ascending values a step moves between instead of adding the increment; empty: none.
    void setStepValues(std::vector<float> values) { StepValues_ = std::move(values); }
    bool EditorEnabled() const { return EditorEnabled_; }
    void setEditorEnabled(bool enabled);

    // The last number read successfully from the text, before clamping.
    float LastGoodValue = 0.0f;

    // Whether a typed character may reach the text.
    virtual bool AcceptsKey(QChar key) const;

    QToolButton* UpButton() const { return UpButton_; }
    QToolButton* DownButton() const { return DownButton_; }

  public slots:
    virtual void StepUp();
    virtual void StepDown();

  protected:
    // The refusal sound; a derived field may replace it.
    virtual void Beep();

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool MayChangeText() const { return EditorEnabled_ && !isReadOnly(); }
    void PlaceSpinButtons();
    // The text read, clamped and written back in the format.
    void AcceptValue() { setValue(Value()); }
    // The value one step up (+1) or down (-1) from the current one, before clamping.
    float SteppedValue(int direction);

    QString FormatStr_ = QStringLiteral("%.3f");
    velmora::FloatFieldRules Rules_;
    float Increment_ = 1.0f;
    std::vector<float> StepValues_;
    bool EditorEnabled_ = true;
    // The part of a notch the wheel has turned and no step has used yet, in eighths of a degree.
    int WheelRemainder_ = 0;
    QToolButton* UpButton_ = nullptr;
    QToolButton* DownButton_ = nullptr;
};

// How the window sets up one field: object name, decimals and range, step, initial value and width
// in pixels; without an initial value the field keeps its first text "0.0".
struct FloatFieldSetup {
    const char* Name = "";
    velmora::FloatFieldRules Rules;
    float Increment = 1.0f;
    std::optional<float> InitialValue;
    int Width = 75;
};

FloatSpin* MakeFloatField(QWidget* parent, const FloatFieldSetup& setup);
