#include "ui/FloatSpin.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

#include "ui/Latin1Text.h"

namespace {

constexpr int kSpinButtonWidth = 15;

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    // Holding the button down keeps stepping, and clicking it leaves the focus where it was.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRaise(false);
    return button;
}

// The character a key press types, as the field's key filter sees it. Keys that only move the
// cursor or delete (arrows, Home, Delete) type nothing. With Control held a key types a control
// character, which the filter passes on like any other below a blank.
std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Backspace:
            return QChar(u'\b');
        case Qt::Key_Delete:
            return std::nullopt;
        default:
            break;
    }
    const QString text = event.text();
    if (text.size() != 1 || text.front() == QChar(0x7f)) {
        return std::nullopt;
    }
    if (event.modifiers().testFlag(Qt::ControlModifier) || event.modifiers().testFlag(Qt::MetaModifier)) {
        return QChar(char16_t(0x01));
    }
    return text.front();
}

}  // namespace

FloatSpin::FloatSpin(QWidget* parent) : QLineEdit(parent) {
    setText(QStringLiteral("0.0"));
    // Tab and a click give the focus; the wheel never does, so it cannot start changing a field.
    setFocusPolicy(Qt::StrongFocus);
    UpButton_ = MakeArrowButton(this, Qt::UpArrow, "SpinUpCtl");
    DownButton_ = MakeArrowButton(this, Qt::DownArrow, "SpinDownCtl");
    connect(UpButton_, &QToolButton::clicked, this, &FloatSpin::StepUp);
    connect(DownButton_, &QToolButton::clicked, this, &FloatSpin::StepDown);
    setTextMargins(0, 0, kSpinButtonWidth + 2, 0);
    PlaceSpinButtons();
}

float FloatSpin::Value() {
    return velmora::ReadFieldValue(Latin1Bytes(text()), Rules_, LastGoodValue);
}

void FloatSpin::setValue(float value) {
    setText(Latin1Text(velmora::FormatFieldValue(value, Rules_)));
}

int FloatSpin::IntValue() {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const float rounded = std::nearbyint(Value());
    if (std::isnan(rounded)) {
        return 0;
    }
    if (rounded <= static_cast<float>(INT_MIN)) {
        return INT_MIN;
    }
    if (rounded >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(rounded);
}

void FloatSpin::setIntValue(int value) {
    setValue(static_cast<float>(value));
}

void FloatSpin::setFormatStr(const QString& format) {
    FormatStr_ = format;
    if (const std::optional<int> decimals = velmora::DecimalsOfFormat(Latin1Bytes(format))) {
        Rules_.Decimals = *decimals;
    }
}

void FloatSpin::setEditorEnabled(bool enabled) {
    EditorEnabled_ = enabled;
    // A dropped text is a paste by other means.
    setAcceptDrops(enabled);
}

bool FloatSpin::AcceptsKey(QChar key) const {
    const char16_t code = key.unicode();
    if (code == u'\r') {
        return false;
    }
    if (code < 32) {
        return EditorEnabled_ || code != u'\b';
    }
    if (!EditorEnabled_) {
        return false;
    }
    return code == u'+' || code == u'-' || code == u'.' || code == u'E' || code == u'e' ||
           (code >= u'0' && code <= u'9');
}

void FloatSpin::StepUp() {
    if (isReadOnly()) {
        Beep();
        return;
    }
    setValue(SteppedValue(+1));
}

void FloatSpin::StepDown() {
    if (isReadOnly()) {
        Beep();
        return;
    }
    setValue(SteppedValue(-1));
}

float FloatSpin::SteppedValue(int direction) {
    const float value = Value();
    if (StepValues_.empty()) {
        return direction > 0 ? value + Increment_ : value - Increment_;
    }
    // A value within a hair of a step value is that value: the text shows fewer digits than a
    // float holds.
    const auto near = [value](float step) { return std::fabs(step - value) <= std::fabs(step) * 1e-4f; };
    if (direction > 0) {
        for (const float step : StepValues_) {
            if (step > value && !near(step)) {
                return step;
            }
        }
        return std::max(value, StepValues_.back());
    }
    for (auto step = StepValues_.rbegin(); step != StepValues_.rend(); ++step) {
        if (*step < value && !near(*step)) {
            return *step;
        }
    }
    return std::min(value, StepValues_.front());
}

void FloatSpin::Beep() {
    QApplication::beep();
}

void FloatSpin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        AcceptValue();
        return;
    }
    if (event->key() == Qt::Key_Up) {
        StepUp();
    } else if (event->key() == Qt::Key_Down) {
        StepDown();
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (!MayChangeText()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (const std::optional<QChar> typed = TypedCharacter(*event); typed && !AcceptsKey(*typed)) {
        event->accept();
        Beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FloatSpin::inputMethodEvent(QInputMethodEvent* event) {
    for (const QChar c : event->commitString()) {
        if (!AcceptsKey(c)) {
            event->accept();
            Beep();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void FloatSpin::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click places the cursor where it lands; any other way in selects the whole number so
    // that typing replaces it.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) {
        selectAll();
    }
}

void FloatSpin::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The context menu takes the focus only for a moment; any other exit leaves the text clamped
    // and in the field's format.
    if (event->reason() != Qt::PopupFocusReason) {
        AcceptValue();
    }
}

void FloatSpin::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceSpinButtons();
}

void FloatSpin::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!MayChangeText()) {
        for (QAction* action : menu->actions()) {
            const QString name = action->objectName();
            if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste")) {
                action->setEnabled(false);
            }
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}

void FloatSpin::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on some desktops.
    if (event->button() == Qt::MiddleButton && !MayChangeText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FloatSpin::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QLineEdit::wheelEvent(event);
        return;
    }
    // Without the focus the wheel was meant for what holds the field: a panel scrolled past it.
    if (!hasFocus()) {
        WheelRemainder_ = 0;
        event->ignore();
        return;
    }
    event->accept();
    // The sum is taken in 64 bits so that no delta can overflow it, and what is left after the
    // whole notches is again less than one. The division truncates towards zero, so a partial
    // turn down waits for its notch just as a partial turn up does.
    constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
    const long long turned = static_cast<long long>(WheelRemainder_) + delta;
    const long long steps = turned / kNotch;
    WheelRemainder_ = static_cast<int>(turned - steps * kNotch);
    for (long long k = 0; k < steps; ++k) {
        StepUp();
    }
    for (long long k = 0; k > steps; --k) {
        StepDown();
    }
}

void FloatSpin::PlaceSpinButtons() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int innerHeight = std::max(2, height() - 2 * frame);
    const int upHeight = innerHeight / 2;
    const int left = width() - frame - kSpinButtonWidth;
    UpButton_->setGeometry(left, frame, kSpinButtonWidth, upHeight);
    DownButton_->setGeometry(left, frame + upHeight, kSpinButtonWidth, innerHeight - upHeight);
}

FloatSpin* MakeFloatField(QWidget* parent, const FloatFieldSetup& setup) {
    auto* field = new FloatSpin(parent);
    field->setObjectName(QLatin1String(setup.Name));
    field->setFormatStr(QStringLiteral("%.") + QString::number(setup.Rules.Decimals) + QLatin1Char('f'));
    field->setIncrement(setup.Increment);
    field->setMinValue(setup.Rules.MinValue);
    field->setMaxValue(setup.Rules.MaxValue);
    if (setup.InitialValue) {
        field->setValue(*setup.InitialValue);
    }
    field->setFixedWidth(setup.Width);
    return field;
}
