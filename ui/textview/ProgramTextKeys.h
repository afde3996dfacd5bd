#pragma once
// What a key does in a program text view: one command, and whether it extends the selection.
//
// The arrows move by a byte or a line (with Ctrl, Left and Right by a word); Home and End go to
// the line's ends and Page Up and Page Down a page away, all four with Ctrl to the text's ends;
// Shift with any of them selects. Backspace and Delete remove a byte (with Ctrl a word), Return
// and Enter split the line, the platform's keys (and Ctrl+Y, Ctrl+Shift+Z) select all, copy,
// cut, paste, undo and redo, and a key whose text holds no control character types it. Tab is
// no command: the view moves the focus on with it. Escape, the function keys and any other Ctrl
// or Alt combination are no command either, so that they reach the window's shortcuts.

class QKeyEvent;

enum class TextCommand {
    None,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Undo,
    Redo,
    CharBack,
    CharForward,
    WordBack,
    WordForward,
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    LineStart,
    LineEnd,
    TextStart,
    TextEnd,
    DeleteBack,
    DeleteForward,
    DeleteWordBack,
    DeleteWordForward,
    NewLine,
    Type,
};

struct TextKey {
    TextCommand Command = TextCommand::None;
    bool Select = false;  // a move that extends the selection (Shift held)
};

TextKey TextKeyFor(const QKeyEvent& event);

// Whether the command changes the text, and so is refused by a read-only view.
bool ChangesText(TextCommand command);
