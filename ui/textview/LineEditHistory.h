#pragma once
// LineEditHistory: undo and redo for a text held as a list of lines.
//
// Every change to the lines is one LineEdit: the lines First .. First + Removed.size() - 1 were
// replaced by Inserted, with the caret and anchor as they stood before and after. Undoing puts
// Removed back and the selection as it was before; redoing puts Inserted back and the selection
// as it was after. A change typed character by character on one line is one step: a typed edit
// that continues the last typed edit (same line, starting where it left the caret) is merged into
// it. Recording a new edit drops whatever could have been redone. Qt-free; positions are byte
// columns.

#include <cstddef>
#include <string>
#include <vector>

struct LineSpot {
    std::size_t Line = 0;
    std::size_t Column = 0;
    friend bool operator==(const LineSpot&, const LineSpot&) = default;
};

struct LineSelection {
    LineSpot Caret;
    LineSpot Anchor;
    friend bool operator==(const LineSelection&, const LineSelection&) = default;
};

struct LineEdit {
    std::size_t First = 0;
    std::vector<std::string> Removed;
    std::vector<std::string> Inserted;
    LineSelection Before;
    LineSelection After;
};

// Replaces lines [first, first + count) by inserted; count must not run past the end.
void ReplaceLines(std::vector<std::string>& lines, std::size_t first, std::size_t count,
                  const std::vector<std::string>& inserted);

class LineEditHistory {
  public:
    // Keeps edit as the newest step; typed marks a change made by typing characters.
    void Record(LineEdit edit, bool typed);
    // The step to take back (its Removed lines go back in place of its Inserted lines), now the
    // next one to redo; null when there is none.
    const LineEdit* Undo();
    // The step to make again (Inserted in place of Removed), now the newest step to undo; null
    // when there is none.
    const LineEdit* Redo();
    void Clear();

  private:
    struct Step {
        LineEdit Edit;
        bool Typed = false;
    };
    std::vector<Step> Done_;
    std::vector<Step> Undone_;
};
