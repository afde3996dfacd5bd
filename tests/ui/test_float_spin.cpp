// The numeric field's rules, through the keys, buttons and focus changes a user gives it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cctype>
#include <climits>
#include <functional>

#include "ui/AccuracySteps.h"
#include "ui/FloatSpin.h"

namespace {

// Counts the refusal sounds instead of making them.
class CountingSpin : public FloatSpin {
  public:
    // Starts at 0 with each new field, so a case counts its own refusals alone.
    int Beeps = 0;

  protected:
    void Beep() override { ++Beeps; }
};

// A minimum and maximum that are both 0 mean no range at all, not a range holding only 0.
struct FieldRules {
    const char* Format = "%.3f";
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    float Increment = 1.0f;
};

// A shown field inside a small window, so that clicks land on real buttons.
class SpinFixture {
  public:
    explicit SpinFixture(const FieldRules& rules) {
        // The window's layout hands the field to the window as its child, so the window deletes it
        // and the plain pointer is good for as long as the fixture lives.
        auto* layout = new QVBoxLayout(&Window);
        Field = new CountingSpin();
        layout->addWidget(Field);
        Field->setFormatStr(QLatin1String(rules.Format));
        Field->setMinValue(rules.MinValue);
        Field->setMaxValue(rules.MaxValue);
        Field->setIncrement(rules.Increment);
        Window.resize(160, 40);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // The field has the focus, as after a click into it: the wheel is the field's.
        Window.activateWindow();
        // A widget has the keyboard focus only while its window is the active one, so activation
        // is awaited before the focus is set and checked.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Field->setFocus();
        EXPECT_TRUE(Field->hasFocus());
    }

    // Sends only the event: the field runs its leaving rules, but the application still counts it
    // as focused, so a case can go on using it.
    void Leave() const {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(Field, &leave);
    }
    // Goes key by key through the field's own key handling, unlike setText, which the cases use to
    // place text as it stands.
    void ReplaceBy(const QString& typed) const {
        Field->selectAll();
        QTest::keyClicks(Field, typed);
    }
    // Uses the real clipboard and the paste keys, so the field's own rules for pasting are what is
    // tested.
    void Paste(const QString& text) const {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(Field, Qt::Key_V, Qt::ControlModifier);
    }
    void ClickUp() const { QTest::mouseClick(Field->UpButton(), Qt::LeftButton); }
    void ClickDown() const { QTest::mouseClick(Field->DownButton(), Qt::LeftButton); }
    // One wheel event over the middle of the field, in eighths of a degree; 120 is one notch of
    // a common mouse wheel, turned away from the user. Tells whether the field took the event:
    // handled and left accepted, which is when the application stops offering a real wheel event
    // to the field's parents.
    bool Wheel(int deltaY, int deltaX = 0) const {
        const QPointF centre(Field->rect().center());
        // The helper takes the vertical turn first, while the point holds the horizontal one
        // first; swapping them would turn each notch into a sideways wheel.
        QWheelEvent wheel(centre, Field->mapToGlobal(centre), QPoint(), QPoint(deltaX, deltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        const bool handled = QCoreApplication::sendEvent(Field, &wheel);
        return handled && wheel.isAccepted();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(Field, key, modifiers);
    }

    QWidget Window;
    CountingSpin* Field = nullptr;
};

// One row of the table: a field is set up by the rules, given the start text, acted upon, and then
// its text, its value and its number of beeps are compared. Text and value are separate
// expectations because they can differ: a typed 5 stays "5" while it already reads as 1.
struct SpinCase {
    const char* Name;
    FieldRules Rules;
    const char* StartText;
    std::function<void(SpinFixture&)> Act;
    const char* ExpectedText;
    float ExpectedValue;
    int ExpectedBeeps;
};

// Names the case in test listings instead of printing its bytes.
void PrintTo(const SpinCase& spinCase, std::ostream* out) {
    *out << spinCase.Name;
}

// These rules stand before the table of cases, which copies them while it is being initialised.
const FieldRules kNoRange{"%.3f", 0.0f, 0.0f, 1.0f};
const FieldRules kUnitTenths{"%.1f", 0.0f, 1.0f, 0.1f};
// Here 0 lies below the minimum, so cases can tell a clamped 0, shown as 0.001, from an unclamped
// one.
const FieldRules kAccuracy{"%.3f", 0.001f, 1.0f, 1.0f};
// A negative minimum tells a fall back to the minimum, -5, from a fall back to 0.
const FieldRules kSymmetric{"%.3f", -5.0f, 5.0f, 1.0f};

// Each row runs on a field of its own, so neither a last good value nor a part of a wheel notch
// carries over from one row to the next.
const SpinCase kSpinCases[] = {
    {"no range shows a large value in full", kNoRange, "0.0", [](SpinFixture& f) { f.Field->setValue(1e6f); },
     "1000000.000", 1e6f, 0},
    {"an up click stops at the maximum", kUnitTenths, "0.9", [](SpinFixture& f) { f.ClickUp(); }, "1.0", 1.0f,
     0},
    {"a second up click stays at the maximum", kUnitTenths, "0.9",
     [](SpinFixture& f) {
         // The first click goes from 0.9 to 1.0; the second would give 1.1 and is held at 1.0
         // without a beep, since reaching a limit is no refusal.
         f.ClickUp();
         f.ClickUp();
     },
     "1.0", 1.0f, 0},
    {"down clicks stop at the minimum", kUnitTenths, "0.1",
     [](SpinFixture& f) {
         // The first click gives 0.0, and the second would give -0.1 but stays at the minimum.
         f.ClickDown();
         f.ClickDown();
     },
     "0.0", 0.0f, 0},
    {"a typed value above the range reads clamped before leaving", kAccuracy, "0.010",
     [](SpinFixture& f) { f.ReplaceBy(QStringLiteral("5")); }, "5", 1.0f, 0},
    {"leaving writes the clamped value in the format", kAccuracy, "0.010",
     [](SpinFixture& f) {
         // The typed 5 is above the maximum of 1; only leaving the field turns the text itself
         // into 1.000.
         f.ReplaceBy(QStringLiteral("5"));
         f.Leave();
     },
     "1.000", 1.0f, 0},
    {"leaving rewrites a value in the format", kNoRange, "0.5", [](SpinFixture& f) { f.Leave(); }, "0.500",
     0.5f, 0},
    {"pasted text that is no number reads as the last good value", kAccuracy, "0.250",
     [](SpinFixture& f) {
         // Reads 0.25 while the text is still a number; that is the value expected back once the
         // text is spoilt.
         EXPECT_EQ(f.Field->Value(), 0.25f);
         f.Field->selectAll();
         f.Paste(QStringLiteral("abc"));
     },
     "abc", 0.25f, 0},
    {"pasted text with no good value before reads 0 and leaves the clamped 0", kAccuracy, "0.0",
     [](SpinFixture& f) {
         f.Field->selectAll();
         f.Paste(QStringLiteral("abc"));
         // The 0 that stands in for a missing number is returned as it is, although the minimum is
         // 0.001; the clamping shows only when leaving rewrites the text.
         EXPECT_EQ(f.Field->Value(), 0.0f);
         f.Leave();
     },
     "0.001", 0.001f, 0},
    {"a number too large for a float reads as the minimum", kSymmetric, "1e50", [](SpinFixture&) {}, "1e50",
     -5.0f, 0},
    {"an empty text reads as the last good value", kSymmetric, "2.000",
     [](SpinFixture& f) {
         EXPECT_EQ(f.Field->Value(), 2.0f);
         f.Field->clear();
     },
     "", 2.0f, 0},
    {"leading blanks read, the number is what counts", kNoRange, "  2", [](SpinFixture&) {}, "  2", 2.0f, 0},
    {"a trailing blank is no number", kNoRange, "2 ", [](SpinFixture&) {}, "2 ", 0.0f, 0},
    {"a value beyond the minimum is read unclamped as the last good value", kSymmetric, "-7",
     [](SpinFixture& f) {
         // Two values come from the one text: the caller gets -7 clamped to -5, while the last
         // good value keeps -7. That is why the field reads -7, outside its range, once the text
         // is no number.
         EXPECT_EQ(f.Field->Value(), -5.0f);
         EXPECT_EQ(f.Field->LastGoodValue, -7.0f);
         f.Field->setText(QStringLiteral("x"));
     },
     "x", -7.0f, 0},
    {"return writes a typed value clamped and in the format", kAccuracy, "0.010",
     [](SpinFixture& f) {
         // Return does the same as leaving does: 5 is clamped to 1 and written as 1.000.
         f.ReplaceBy(QStringLiteral("5"));
         f.Press(Qt::Key_Return);
     },
     "1.000", 1.0f, 0},
    {"enter on the keypad writes the value in the format", kNoRange, "2",
     [](SpinFixture& f) { f.Press(Qt::Key_Enter, Qt::KeypadModifier); }, "2.000", 2.0f, 0},
    {"return in a read-only field rewrites as leaving it does", kAccuracy, "0",
     [](SpinFixture& f) {
         // Read-only bars the user's changes, not the field's own rewriting, so the 0 still
         // becomes the minimum, and without a beep.
         f.Field->setReadOnly(true);
         f.Press(Qt::Key_Return);
     },
     "0.001", 0.001f, 0},
    {"return over text that is no number writes the last good value", kSymmetric, "2",
     [](SpinFixture& f) {
         // The 2 is read first, so that Return has a last good value to write over "2x".
         EXPECT_EQ(f.Field->Value(), 2.0f);
         f.Field->setText(QStringLiteral("2x"));
         f.Press(Qt::Key_Return);
     },
     "2.000", 2.0f, 0},
    {"a carriage return from an input method is still refused", kNoRange, "1.000",
     [](SpinFixture& f) {
         // Puts the cursor behind the text with nothing selected, so a character let through would
         // be added to the text and show up in it.
         f.Field->end(false);
         QInputMethodEvent typed;
         // A committed string arrives without any key press, so the handling of the Return key
         // does not see it; it is refused as a character, with one beep.
         typed.setCommitString(QStringLiteral("\r"));
         QCoreApplication::sendEvent(f.Field, &typed);
     },
     "1.000", 1.0f, 1},
    {"letters beep and are dropped", kNoRange, "",
     [](SpinFixture& f) { QTest::keyClicks(f.Field, QStringLiteral("1x2")); }, "12", 12.0f, 1},
    {"signs, digits, exponents and the point are typed", kNoRange, "",
     [](SpinFixture& f) { QTest::keyClicks(f.Field, QStringLiteral("+-0123456789Ee.")); }, "+-0123456789Ee.",
     0.0f, 0},
    {"an exponent reads", kNoRange, "",
     [](SpinFixture& f) { QTest::keyClicks(f.Field, QStringLiteral("-1.5e2")); }, "-1.5e2", -150.0f, 0},
    {"backspace deletes", kNoRange, "12",
     [](SpinFixture& f) {
         // Backspace needs the cursor behind the 2 and no selection, or it would delete something
         // other than the last digit.
         f.Field->end(false);
         QTest::keyClick(f.Field, Qt::Key_Backspace);
     },
     "1", 1.0f, 0},
    {"with the editor disabled typing and backspace beep", kNoRange, "12",
     [](SpinFixture& f) {
         // The typed 3 and the backspace are refused one by one, which makes the two beeps.
         f.Field->setEditorEnabled(false);
         f.Field->end(false);
         QTest::keyClicks(f.Field, QStringLiteral("3"));
         QTest::keyClick(f.Field, Qt::Key_Backspace);
     },
     "12", 12.0f, 2},
    {"with the editor disabled paste and cut do nothing", kNoRange, "12",
     [](SpinFixture& f) {
         // Unlike typed keys, a refused paste or cut is silent, so no beep is expected.
         f.Field->setEditorEnabled(false);
         f.Field->selectAll();
         f.Paste(QStringLiteral("7"));
         QTest::keyClick(f.Field, Qt::Key_X, Qt::ControlModifier);
     },
     "12", 12.0f, 0},
    {"with the editor disabled the buttons still step", kNoRange, "1.000",
     [](SpinFixture& f) {
         // Disabling the editor locks the text against typing but not against stepping: 1 and the
         // increment of 1 give 2.000.
         f.Field->setEditorEnabled(false);
         f.ClickUp();
     },
     "2.000", 2.0f, 0},
    {"paste of any text goes in unfiltered", kNoRange, "",
     [](SpinFixture& f) { f.Paste(QStringLiteral("x7")); }, "x7", 0.0f, 0},
    {"a read-only field beeps on the buttons and the arrow keys", kNoRange, "1.000",
     [](SpinFixture& f) {
         // Two buttons and two arrow keys are each refused with a beep of their own, four in all.
         f.Field->setReadOnly(true);
         f.ClickUp();
         f.ClickDown();
         QTest::keyClick(f.Field, Qt::Key_Up);
         QTest::keyClick(f.Field, Qt::Key_Down);
     },
     "1.000", 1.0f, 4},
    {"the arrow keys step by the increment", kUnitTenths, "0.5",
     [](SpinFixture& f) {
         // Goes 0.5, 0.6, 0.7 and back to 0.6, so both directions are covered by one result.
         QTest::keyClick(f.Field, Qt::Key_Up);
         QTest::keyClick(f.Field, Qt::Key_Up);
         QTest::keyClick(f.Field, Qt::Key_Down);
     },
     "0.6", 0.6f, 0},
    {"a wheel notch up steps up one increment", kUnitTenths, "0.5", [](SpinFixture& f) { f.Wheel(120); },
     "0.6", 0.6f, 0},
    {"a wheel notch down steps down one increment", kUnitTenths, "0.5", [](SpinFixture& f) { f.Wheel(-120); },
     "0.4", 0.4f, 0},
    {"two notches in one wheel event step twice", kUnitTenths, "0.5", [](SpinFixture& f) { f.Wheel(-240); },
     "0.3", 0.3f, 0},
    {"wheel notches up stop at the maximum", kUnitTenths, "0.9",
     [](SpinFixture& f) {
         // The second notch would reach 1.1 and is held at the maximum, as with the up button.
         f.Wheel(120);
         f.Wheel(120);
     },
     "1.0", 1.0f, 0},
    {"wheel notches down stop at the minimum", kUnitTenths, "0.1",
     [](SpinFixture& f) {
         f.Wheel(-120);
         f.Wheel(-120);
     },
     "0.0", 0.0f, 0},
    {"eight eighths of a notch up make one step", kUnitTenths, "0.5",
     [](SpinFixture& f) {
         // Seven turns of 15 add up to 105, short of the 120 that make a notch, so the text must
         // still be untouched; the eighth completes it.
         for (int k = 0; k < 7; ++k) {
             f.Wheel(15);
         }
         EXPECT_EQ(f.Field->text(), QStringLiteral("0.5"));
         f.Wheel(15);
     },
     "0.6", 0.6f, 0},
    {"eight eighths of a notch down make one step", kUnitTenths, "0.5",
     [](SpinFixture& f) {
         // The same sum downwards: -105 is not yet a step, -120 is.
         for (int k = 0; k < 7; ++k) {
             f.Wheel(-15);
         }
         EXPECT_EQ(f.Field->text(), QStringLiteral("0.5"));
         f.Wheel(-15);
     },
     "0.4", 0.4f, 0},
    {"what a notch leaves over counts towards the next", kUnitTenths, "0.5",
     [](SpinFixture& f) {
         // A turn of 180 is one notch of 120 with 60 left over. The 60 is kept, so the next 60
         // completes a second notch and gives 0.7.
         f.Wheel(180);
         EXPECT_EQ(f.Field->text(), QStringLiteral("0.6"));
         f.Wheel(60);
     },
     "0.7", 0.7f, 0},
    {"half a notch back cancels half a notch forth", kUnitTenths, "0.5",
     [](SpinFixture& f) {
         // The turns sum to 60, then 0, then 60 again. Were the backward turn ignored, the last
         // one would complete a notch and give 0.6.
         f.Wheel(60);
         f.Wheel(-60);
         f.Wheel(60);
     },
     "0.5", 0.5f, 0},
    {"a sideways wheel does not step", kUnitTenths, "0.5", [](SpinFixture& f) { f.Wheel(0, 120); }, "0.5",
     0.5f, 0},
    {"a read-only field beeps once a notch and keeps its value", kNoRange, "1.000",
     [](SpinFixture& f) {
         // Each whole notch is refused with one beep, whichever way it turns; the last 60 is only
         // half a notch and stays silent, hence two beeps and not three.
         f.Field->setReadOnly(true);
         f.Wheel(120);
         f.Wheel(-120);
         f.Wheel(60);
     },
     "1.000", 1.0f, 2},
    {"with the editor disabled the wheel still steps", kNoRange, "1.000",
     [](SpinFixture& f) {
         // The wheel follows the buttons here: 1 less the increment of 1 gives 0.000, with no
         // beep.
         f.Field->setEditorEnabled(false);
         f.Wheel(-120);
     },
     "0.000", 0.0f, 0},
    {"a step from text that is no number starts at the last good value", kNoRange, "3",
     [](SpinFixture& f) {
         // Reads the 3 before the text becomes "?", so the click has a number to start from: 3 and
         // 1 give 4.000.
         EXPECT_EQ(f.Field->Value(), 3.0f);
         f.Field->setText(QStringLiteral("?"));
         f.ClickUp();
     },
     "4.000", 4.0f, 0},
};

class SpinRules : public testing::TestWithParam<SpinCase> {};

// The number of beeps is compared last, so it covers the whole case, the reading of the value
// included.
TEST_P(SpinRules, GivesTextValueAndBeeps) {
    const SpinCase& spinCase = GetParam();
    SpinFixture fixture(spinCase.Rules);
    // Set directly and not typed, so a case can start from text such as "1e50" or a leading blank
    // and still begin with no beeps.
    fixture.Field->setText(QLatin1String(spinCase.StartText));
    spinCase.Act(fixture);
    EXPECT_EQ(fixture.Field->text().toStdString(), spinCase.ExpectedText);
    // Allows for the last bits of a float, since values such as 0.6 have no exact binary form.
    EXPECT_FLOAT_EQ(fixture.Field->Value(), spinCase.ExpectedValue);
    EXPECT_EQ(fixture.Field->Beeps, spinCase.ExpectedBeeps);
}

// GoogleTest wants test names of letters, digits and underscores, so "a read-only field" becomes
// "a_read_only_field". The results must differ from each other: two case names that differ only in
// punctuation would collide.
std::string CaseName(const testing::TestParamInfo<SpinCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.Name)) {
        // The cast matters because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(FloatSpin, SpinRules, testing::ValuesIn(kSpinCases), CaseName);

// A half goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and the same holds below zero.
// Values beyond the int range stop at its ends, where a plain cast would be undefined.
TEST(FloatSpin, IntValueRoundsHalvesToEven) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {{"2.5", 2}, {"3.5", 4},    {"-10", -10}, {"-2.5", -2},      {"0.5", 0},
                 {"1.5", 2}, {"2.4999", 2}, {"-3.5", -4}, {"1e20", INT_MAX}, {"-1e20", INT_MIN}};
    SpinFixture fixture(kNoRange);
    for (const auto& c : cases) {
        fixture.Field->setText(QLatin1String(c.Text));
        EXPECT_EQ(fixture.Field->IntValue(), c.Expected) << c.Text;
    }
    fixture.Field->setIntValue(7);
    EXPECT_EQ(fixture.Field->text(), QStringLiteral("7.000"));
}

TEST(FloatSpin, ChangeEventFiresOnlyWhenTheTextChanges) {
    SpinFixture fixture(kNoRange);
    fixture.Field->setValue(1.0f);
    // Watching starts after the first value is set, so that change is not counted.
    QSignalSpy changes(fixture.Field, &QLineEdit::textChanged);
    fixture.Field->setValue(1.0f);
    EXPECT_EQ(changes.count(), 0);
    fixture.Field->setValue(1.0004f);  // shows the same text
    EXPECT_EQ(changes.count(), 0);
    fixture.Field->setValue(2.0f);
    EXPECT_EQ(changes.count(), 1);
    fixture.ClickUp();
    EXPECT_EQ(changes.count(), 2);
    // The click before showed 3.000, so this notch back to 2.000 is a real change of text and
    // counts as the third.
    fixture.Wheel(-120);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(fixture.Field->text(), QStringLiteral("2.000"));

    // Return signals the rewritten text once, and a second Return finds nothing to change.
    fixture.ReplaceBy(QStringLiteral("4"));
    // Typing the 4 has signalled changes of its own; counting afresh leaves only the rewriting of
    // "4" as "4.000".
    changes.clear();
    fixture.Press(Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);
    fixture.Press(Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(fixture.Field->text(), QStringLiteral("4.000"));
}

// A wheel the field takes stops there; one it does not want goes on to what holds the field: a
// field without the focus lets the panel it sits in scroll past it.
TEST(FloatSpin, TakesTheWheelOnlyWhenItHandlesIt) {
    // The text is checked beside the answer because taking the wheel and stepping are different
    // things: part of a notch and a notch over a read-only field are both taken, yet leave 1.000
    // standing.
    const struct {
        const char* Name;
        std::function<void(CountingSpin&)> Prepare;
        QPoint Delta;
        bool Taken;
        const char* ExpectedText;
    } cases[] = {
        {"a notch", [](CountingSpin&) {}, {0, 120}, true, "2.000"},
        {"part of a notch", [](CountingSpin&) {}, {0, 15}, true, "1.000"},
        {"a notch over a read-only field",
         [](CountingSpin& field) { field.setReadOnly(true); },
         {0, 120},
         true,
         "1.000"},
        {"a sideways wheel", [](CountingSpin&) {}, {120, 0}, false, "1.000"},
        {"a notch over a field without the focus",
         [](CountingSpin& field) { field.clearFocus(); },
         {0, 120},
         false,
         "1.000"},
        {"a notch over a disabled field",
         [](CountingSpin& field) { field.setEnabled(false); },
         {0, 120},
         false,
         "1.000"},
    };
    for (const auto& c : cases) {
        SpinFixture fixture(kNoRange);
        fixture.Field->setText(QStringLiteral("1.000"));
        // Runs after the fixture has given the field the focus, so a case can take it away again.
        c.Prepare(*fixture.Field);
        EXPECT_EQ(fixture.Wheel(c.Delta.y(), c.Delta.x()), c.Taken) << c.Name;
        EXPECT_EQ(fixture.Field->text().toStdString(), c.ExpectedText) << c.Name;
    }
}

// A field with step values moves to the next of them, by every way of stepping, and stays within
// them at either end.
TEST(FloatSpin, StepValuesAreStepsOfOneTwoFive) {
    // The field's increment is 1, which would carry 0.010 straight to the maximum; the results
    // expected here come from the step values instead. From 0.003, which is no step value, a step
    // goes to the nearest one in its direction, 0.005 or 0.002. The 7 is first clamped to 1 and
    // then steps down to 0.500.
    const struct {
        const char* Name;
        const char* Start;
        std::function<void(SpinFixture&)> Act;
        const char* Expected;
    } cases[] = {
        {"up from 0.010", "0.010", [](SpinFixture& f) { f.Press(Qt::Key_Up); }, "0.020"},
        {"down from 0.010", "0.010", [](SpinFixture& f) { f.Press(Qt::Key_Down); }, "0.005"},
        {"a wheel notch down from 0.010", "0.010", [](SpinFixture& f) { f.Wheel(-120); }, "0.005"},
        {"a wheel notch up from 0.001", "0.001", [](SpinFixture& f) { f.Wheel(120); }, "0.002"},
        {"the down button from 1", "1.000", [](SpinFixture& f) { f.ClickDown(); }, "0.500"},
        {"down stays at the smallest", "0.001", [](SpinFixture& f) { f.Press(Qt::Key_Down); }, "0.001"},
        {"up stays at the largest", "1.000", [](SpinFixture& f) { f.ClickUp(); }, "1.000"},
        {"up from between two values", "0.003", [](SpinFixture& f) { f.Press(Qt::Key_Up); }, "0.005"},
        {"down from between two values", "0.003", [](SpinFixture& f) { f.Press(Qt::Key_Down); }, "0.002"},
        {"down from above the range, clamped first", "7", [](SpinFixture& f) { f.Press(Qt::Key_Down); },
         "0.500"},
    };
    for (const auto& c : cases) {
        SpinFixture fixture(kAccuracy);
        fixture.Field->setStepValues(OneTwoFiveSteps(0.001f, 1.0f));
        fixture.Field->setText(QLatin1String(c.Start));
        c.Act(fixture);
        EXPECT_EQ(fixture.Field->text().toStdString(), c.Expected) << c.Name;
    }

    // All the way up and back down, one value at a time.
    SpinFixture fixture(kAccuracy);
    fixture.Field->setStepValues(OneTwoFiveSteps(0.001f, 1.0f));
    fixture.Field->setText(QStringLiteral("0.001"));
    QStringList up{fixture.Field->text()};
    // Nine presses lead from 0.001 to 1.000; the tenth finds no higher value, so 1.000 stands
    // twice in the joined text.
    for (int k = 0; k < 10; ++k) {
        fixture.Press(Qt::Key_Up);
        up << fixture.Field->text();
    }
    EXPECT_EQ(up.join(QLatin1Char(' ')),
              QStringLiteral("0.001 0.002 0.005 0.010 0.020 0.050 0.100 0.200 0.500 1.000 1.000"));
    // Nine notches are just enough for the ten values, so a skipped or repeated value on the way
    // would not end at 0.001 unless a limit hid it.
    for (int k = 0; k < 9; ++k) {
        fixture.Wheel(-120);
    }
    EXPECT_EQ(fixture.Field->text(), QStringLiteral("0.001"));
}

TEST(FloatSpin, OneTwoFiveStepsSpanTheRangeGiven) {
    // The floats are compared exactly, so each step must be the float nearest to its decimal
    // value, without rounding errors gathered on the way.
    EXPECT_EQ(OneTwoFiveSteps(0.001f, 1.0f),
              (std::vector<float>{0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f}));
    // Limits that are no steps themselves are not added: 0.3 starts the list at 0.5, and 30 ends
    // it at 20.
    EXPECT_EQ(OneTwoFiveSteps(0.3f, 30.0f), (std::vector<float>{0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f}));
    // Steps of this kind shrink towards 0 without reaching it, so a range from 0 has no first step
    // and the list is empty.
    EXPECT_TRUE(OneTwoFiveSteps(0.0f, 1.0f).empty());
}

TEST(FloatSpin, EnteringSelectsAllExceptByMouse) {
    SpinFixture fixture(kNoRange);
    fixture.Field->setText(QStringLiteral("12.500"));
    const struct {
        Qt::FocusReason Reason;
        bool SelectsAll;
    } cases[] = {{Qt::TabFocusReason, true},
                 {Qt::BacktabFocusReason, true},
                 {Qt::ActiveWindowFocusReason, true},
                 {Qt::OtherFocusReason, true},
                 {Qt::MouseFocusReason, false}};
    for (const auto& c : cases) {
        // Clears what the case before selected, or the mouse case would find everything still
        // selected.
        fixture.Field->deselect();
        QFocusEvent enter(QEvent::FocusIn, c.Reason);
        QCoreApplication::sendEvent(fixture.Field, &enter);
        // The text is not empty, so an empty selection cannot pass for a full one.
        EXPECT_EQ(fixture.Field->selectedText() == fixture.Field->text(), c.SelectsAll) << c.Reason;
    }
}

TEST(FloatSpin, StartsAsTheWindowExpectsAndKeepsItsButtonsAtTheRightEdge) {
    SpinFixture fixture(kNoRange);
    // The starting text stays "0.0" although the fixture has set a format of three decimals,
    // limits and the focus: none of these rewrites it.
    EXPECT_EQ(fixture.Field->text(), QStringLiteral("0.0"));
    EXPECT_EQ(fixture.Field->FormatStr(), QStringLiteral("%.3f"));
    EXPECT_EQ(fixture.Field->Increment(), 1.0f);
    EXPECT_TRUE(fixture.Field->EditorEnabled());
    for (const int width : {57, 75, 140}) {
        fixture.Field->setFixedWidth(width);
        // Lets pending layout and resize events run, so that the positions read next belong to the
        // new width.
        QCoreApplication::processEvents();
        for (const QToolButton* button : {fixture.Field->UpButton(), fixture.Field->DownButton()}) {
            EXPECT_TRUE(button->isVisible());
            // The right edge of a rectangle is its last pixel column, so a field 57 wide ends at
            // 56, and both buttons must lie between 37 and 56.
            EXPECT_LE(button->geometry().right(), width - 1);
            EXPECT_GE(button->geometry().left(), width - 20);
        }
        // The up button must end no lower than the row where the down button starts; sharing that
        // one row is allowed.
        EXPECT_LE(fixture.Field->UpButton()->geometry().bottom(),
                  fixture.Field->DownButton()->geometry().top());
    }
}

}  // namespace
