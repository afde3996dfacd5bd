/*
 * Maps a key event to one TextCommand and a flag for extending the selection, keeping no state
 * between calls. TextKeyFor asks in a fixed order and takes the first answer: the platform's
 * standard keys, then caret moves, then deletions and line breaks, and last whether the event's
 * text can be typed. ChangesText sorts the commands separately, so the same key lookup serves
 * editable and read-only views.
 */
#include "ui/textview/ProgramTextKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

namespace {

TextCommand StandardCommand(const QKeyEvent& event) {
    // The keypad bit says where a key sits, not what is held with it. Left in, it would make the
    // exact comparisons below fail.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Both redo keys, whatever the platform's own is.
    if (event.matches(QKeySequence::Redo) || (event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        return TextCommand::Redo;
    }
    const struct {
        QKeySequence::StandardKey Key;
        TextCommand Command;
    } standard[] = {
        {QKeySequence::SelectAll, TextCommand::SelectAll},
        {QKeySequence::Copy, TextCommand::Copy},
        {QKeySequence::Cut, TextCommand::Cut},
        {QKeySequence::Paste, TextCommand::Paste},
        {QKeySequence::Undo, TextCommand::Undo},
    };
    for (const auto& entry : standard) {
        if (event.matches(entry.Key)) {
            return entry.Command;
        }
    }
    return TextCommand::None;
}

// Ctrl makes no difference to Up and Down, so Ctrl+Up still moves one line. Shift is not looked at
// here: TextKeyFor turns it into the Select flag.
TextCommand MoveCommand(int key, bool control) {
    switch (key) {
        case Qt::Key_Left:
            return control ? TextCommand::WordBack : TextCommand::CharBack;
        case Qt::Key_Right:
            return control ? TextCommand::WordForward : TextCommand::CharForward;
        case Qt::Key_Up:
            return TextCommand::LineUp;
        case Qt::Key_Down:
            return TextCommand::LineDown;
        case Qt::Key_PageUp:
            return control ? TextCommand::TextStart : TextCommand::PageUp;
        case Qt::Key_PageDown:
            return control ? TextCommand::TextEnd : TextCommand::PageDown;
        case Qt::Key_Home:
            return control ? TextCommand::TextStart : TextCommand::LineStart;
        case Qt::Key_End:
            return control ? TextCommand::TextEnd : TextCommand::LineEnd;
        default:
            return TextCommand::None;
    }
}

// Shift is ignored by TextKeyFor for these keys, so Shift+Return also splits the line and
// Shift+Backspace deletes a byte.
TextCommand EditCommand(int key, bool control) {
    switch (key) {
        case Qt::Key_Backspace:
            return control ? TextCommand::DeleteWordBack : TextCommand::DeleteBack;
        case Qt::Key_Delete:
            return control ? TextCommand::DeleteWordForward : TextCommand::DeleteForward;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TextCommand::NewLine;
        default:
            return TextCommand::None;
    }
}

bool TypesText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl with Alt is AltGr on some systems, which types characters.
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const QString text = event.text();
    // Ctrl and Alt must be both up or both down: Ctrl+B alone gives no text to type, Ctrl and Alt
    // together may. The empty test is needed because all_of below is true for an empty string.
    if (text.isEmpty() || control != alt || modifiers.testFlag(Qt::MetaModifier)) {
        return false;
    }
    // One control character rejects the whole text: Escape, which carries 0x1B, types nothing.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
}

}  // namespace

TextKey TextKeyFor(const QKeyEvent& event) {
    const TextCommand standard = StandardCommand(event);
    if (standard != TextCommand::None) {
        return {standard, false};
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Alt+Left fails this test, drops to TypesText and ends as None, which leaves it to the
    // window.
    if (!(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
        const bool control = modifiers.testFlag(Qt::ControlModifier);
        const TextCommand move = MoveCommand(event.key(), control);
        if (move != TextCommand::None) {
            return {move, modifiers.testFlag(Qt::ShiftModifier)};
        }
        const TextCommand edit = EditCommand(event.key(), control);
        if (edit != TextCommand::None) {
            return {edit, false};
        }
    }
    return {TypesText(event) ? TextCommand::Type : TextCommand::None, false};
}

// A new command that edits must be added to this list, since the default lets a read-only view run
// it.
bool ChangesText(TextCommand command) {
    switch (command) {
        case TextCommand::Cut:
        case TextCommand::Paste:
        case TextCommand::Undo:
        case TextCommand::Redo:
        case TextCommand::DeleteBack:
        case TextCommand::DeleteForward:
        case TextCommand::DeleteWordBack:
        case TextCommand::DeleteWordForward:
        case TextCommand::NewLine:
        case TextCommand::Type:
            return true;
        default:
            return false;
    }
}
