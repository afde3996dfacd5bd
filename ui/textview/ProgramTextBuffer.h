#pragma once
// ProgramTextBuffer: the text of a program text view, its caret and selection, and every change
// made to them; no Qt, so that it can be driven and measured without a window.
//
// The store is either editable lines or packed lines, which are never changed. Positions are a
// line and a byte column, kept within the text: a column runs up to its line's length. An empty
// store has no lines; an edit treats it as one empty line, and an edit that leaves one empty line
// leaves no lines. Every change replaces the selected text (between caret and anchor) by bytes
// whose LFs split lines and leaves the caret after them; it is recorded for undo and redo. A
// change returns false and does nothing when the buffer is read-only or nothing would change.
// Nothing here walks every line except SetLines, which measures them once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/PackedLines.h"
#include "ui/textview/LineEditHistory.h"

class ProgramTextBuffer {
  public:
    ProgramTextBuffer() = default;

    // Replace the store; the caret goes to the start and the history is forgotten. One empty
    // line given is no lines. A null packed store shows no lines, read-only.
    void SetLines(std::vector<std::string> lines);
    void SetPacked(std::shared_ptr<const velmora::PackedLines> lines);

    const std::vector<std::string>& Lines() const { return Lines_; }
    const std::shared_ptr<const velmora::PackedLines>& Packed() const { return Packed_; }
    std::size_t Count() const { return Packed_ ? Packed_->size() : Lines_.size(); }
    // Empty past the end.
    std::string_view Line(std::size_t index) const;
    // The longest line in bytes. For editable lines it is the longest since SetLines: edits only
    // widen it, since narrowing would take a scan of every line whenever the longest is shortened.
    std::size_t LongestLine() const { return Packed_ ? Packed_->MaxLineLength() : LongestEdited_; }

    void SetReadOnly(bool readOnly) { ReadOnly_ = readOnly; }
    bool Editable() const { return !ReadOnly_ && !Packed_; }

    LineSpot Caret() const { return Caret_; }
    LineSpot Anchor() const { return Anchor_; }
    bool HasSelection() const { return !(Caret_ == Anchor_); }
    LineSpot SelectionStart() const;
    LineSpot SelectionEnd() const;
    // The end of the last line, or the start of an empty store.
    LineSpot End() const;
    LineSpot Clamp(LineSpot spot) const;
    // Moves the caret, and the anchor with it unless keepAnchor. A move that is not vertical sets
    // the column that Up and Down aim for from then on.
    void MoveCaret(LineSpot to, bool keepAnchor, bool vertical = false);
    void Select(LineSpot caret, LineSpot anchor);
    // The selected bytes, lines joined by LF.
    std::string SelectedText() const;

    // Where the caret lands one byte, one word or some lines away from a position. A word is a
    // run of blanks or of non-blanks, so that a word move steps over one G-code word at a time.
    LineSpot CharBack(LineSpot from) const;
    LineSpot CharForward(LineSpot from) const;
    LineSpot WordBack(LineSpot from) const;
    LineSpot WordForward(LineSpot from) const;
    // From the caret, at the column Up and Down aim for; past the first line is the text's
    // start, past the last its end.
    LineSpot LinesAway(std::ptrdiff_t delta) const;
    // The columns [first, second) of the word at a position; at a line's end, its last word.
    std::pair<std::size_t, std::size_t> WordAround(LineSpot at) const;

    // Replaces the selection by bytes; typed marks typing, whose runs undo as one step.
    bool Insert(std::string_view bytes, bool typed);
    // Removes the selection, or when there is none, the text between the caret and to.
    bool Remove(LineSpot to);
    bool Undo();
    bool Redo();

  private:
    void Replace(LineSpot from, LineSpot to, std::string_view bytes, bool typed);
    void Apply(std::size_t first, std::size_t count, const std::vector<std::string>& inserted);
    void Reset();

    std::vector<std::string> Lines_;
    std::shared_ptr<const velmora::PackedLines> Packed_;
    std::size_t LongestEdited_ = 0;
    bool ReadOnly_ = false;
    LineSpot Caret_;
    LineSpot Anchor_;
    std::size_t WantedColumn_ = 0;  // kept while Up and Down pass shorter lines
    LineEditHistory History_;
};
