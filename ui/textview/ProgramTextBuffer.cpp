/*
 * Holds the text in one of two stores and answers line queries from whichever is active: Packed_
 * wins whenever it is set. Edits pass from Insert or Remove to Replace, which builds a LineEdit of
 * whole lines, applies it and records it in the history. Undo and Redo send the same record back
 * through Apply with its two line lists swapped or in order. Caret and anchor pass through Clamp
 * when moved, so the editing code can index lines without checking again.
 */
#include "ui/textview/ProgramTextBuffer.h"

#include <algorithm>

namespace {

bool Before(const LineSpot& a, const LineSpot& b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

void ProgramTextBuffer::SetLines(std::vector<std::string> lines) {
    Packed_.reset();
    Lines_ = std::move(lines);
    LongestEdited_ = 0;
    for (const std::string& line : Lines_) {
        LongestEdited_ = std::max(LongestEdited_, line.size());
    }
    // Without this, a lone empty line would count as one line here but as none after an edit,
    // since Apply drops it too.
    if (Lines_.size() == 1 && Lines_.front().empty()) {
        Lines_.clear();
    }
    Reset();
}

void ProgramTextBuffer::SetPacked(std::shared_ptr<const velmora::PackedLines> lines) {
    // Packed_ must not stay null: Count and Line would fall back to Lines_, and Editable could
    // allow changes.
    Packed_ = lines ? std::move(lines) : std::make_shared<const velmora::PackedLines>();
    std::vector<std::string>().swap(Lines_);  // a big source program's memory goes now
    LongestEdited_ = 0;
    Reset();
}

void ProgramTextBuffer::Reset() {
    History_.Clear();
    Caret_ = {};
    Anchor_ = {};
    WantedColumn_ = 0;
}

std::string_view ProgramTextBuffer::Line(std::size_t index) const {
    if (index >= Count()) {
        return {};
    }
    return Packed_ ? (*Packed_)[index] : std::string_view(Lines_[index]);
}

LineSpot ProgramTextBuffer::SelectionStart() const {
    return Before(Anchor_, Caret_) ? Anchor_ : Caret_;
}

LineSpot ProgramTextBuffer::SelectionEnd() const {
    return Before(Anchor_, Caret_) ? Caret_ : Anchor_;
}

LineSpot ProgramTextBuffer::End() const {
    const std::size_t count = Count();
    return count == 0 ? LineSpot{} : LineSpot{count - 1, Line(count - 1).size()};
}

LineSpot ProgramTextBuffer::Clamp(LineSpot spot) const {
    const std::size_t count = Count();
    if (count == 0) {
        return {};
    }
    // The line is limited first because the column's limit depends on it. In a text of three lines
    // whose last has 2 bytes, {9, 4} becomes {2, 2}.
    spot.Line = std::min(spot.Line, count - 1);
    spot.Column = std::min(spot.Column, Line(spot.Line).size());
    return spot;
}

void ProgramTextBuffer::MoveCaret(LineSpot to, bool keepAnchor, bool vertical) {
    Caret_ = Clamp(to);
    if (!keepAnchor) {
        Anchor_ = Caret_;
    }
    // A vertical move leaves the wanted column alone: going from column 10 through a line of 3
    // bytes to one of 20, the caret stands at 3 and then at 10 again.
    if (!vertical) {
        WantedColumn_ = Caret_.Column;
    }
}

void ProgramTextBuffer::Select(LineSpot caret, LineSpot anchor) {
    Anchor_ = Clamp(anchor);
    Caret_ = Clamp(caret);
    WantedColumn_ = Caret_.Column;
}

std::string ProgramTextBuffer::SelectedText() const {
    const LineSpot from = SelectionStart();
    const LineSpot to = SelectionEnd();
    // A selection within one line needs its own case, as the code below would take the rest of the
    // first line and then the start of that same line again.
    if (from.Line == to.Line) {
        return std::string(Line(from.Line).substr(from.Column, to.Column - from.Column));
    }
    std::string text(Line(from.Line).substr(from.Column));
    for (std::size_t line = from.Line + 1; line < to.Line; ++line) {
        text += '\n';
        text.append(Line(line));
    }
    text += '\n';
    text.append(Line(to.Line).substr(0, to.Column));
    return text;
}

LineSpot ProgramTextBuffer::CharBack(LineSpot from) const {
    if (from.Column > 0) {
        return {from.Line, from.Column - 1};
    }
    return from.Line == 0 ? from : LineSpot{from.Line - 1, Line(from.Line - 1).size()};
}

LineSpot ProgramTextBuffer::CharForward(LineSpot from) const {
    if (from.Column < Line(from.Line).size()) {
        return {from.Line, from.Column + 1};
    }
    return from.Line + 1 < Count() ? LineSpot{from.Line + 1, 0} : from;
}

LineSpot ProgramTextBuffer::WordBack(LineSpot from) const {
    if (from.Column == 0) {
        return CharBack(from);
    }
    const std::string_view line = Line(from.Line);
    std::size_t column = from.Column;
    // Blanks go first, so the caret lands on a word's start: in "G1 X10", column 6 leads to 3, and
    // 3 leads to 0.
    while (column > 0 && IsBlank(line[column - 1])) {
        --column;
    }
    while (column > 0 && !IsBlank(line[column - 1])) {
        --column;
    }
    return {from.Line, column};
}

LineSpot ProgramTextBuffer::WordForward(LineSpot from) const {
    const std::string_view line = Line(from.Line);
    // At a line's end the move only crosses the break, to column 0 of the next line, even if that
    // line starts with blanks.
    if (from.Column >= line.size()) {
        return CharForward(from);
    }
    std::size_t column = from.Column;
    while (column < line.size() && !IsBlank(line[column])) {
        ++column;
    }
    while (column < line.size() && IsBlank(line[column])) {
        ++column;
    }
    return {from.Line, column};
}

LineSpot ProgramTextBuffer::LinesAway(std::ptrdiff_t delta) const {
    if (delta < 0 && Caret_.Line < static_cast<std::size_t>(-delta)) {
        return {};
    }
    // A negative delta wraps when cast, and the unsigned addition wraps it back to the right line.
    const std::size_t line = Caret_.Line + static_cast<std::size_t>(delta);
    if (line >= Count()) {
        return End();
    }
    return {line, std::min(WantedColumn_, Line(line).size())};
}

std::pair<std::size_t, std::size_t> ProgramTextBuffer::WordAround(LineSpot at) const {
    const std::string_view line = Line(at.Line);
    std::size_t start = std::min(at.Column, line.size());
    // A position at the line's end has no byte of its own, so the one before it is used: in "G1
    // X10", column 6 gives [3, 6). An empty line gives an empty range.
    if (start == line.size() && start > 0) {
        --start;
    }
    if (start >= line.size()) {
        return {start, start};
    }
    const bool blank = IsBlank(line[start]);
    while (start > 0 && IsBlank(line[start - 1]) == blank) {
        --start;
    }
    std::size_t end = start;
    while (end < line.size() && IsBlank(line[end]) == blank) {
        ++end;
    }
    return {start, end};
}

bool ProgramTextBuffer::Insert(std::string_view bytes, bool typed) {
    if (!Editable() || (bytes.empty() && !HasSelection())) {
        return false;
    }
    Replace(SelectionStart(), SelectionEnd(), bytes, typed);
    return true;
}

bool ProgramTextBuffer::Remove(LineSpot to) {
    if (!Editable()) {
        return false;
    }
    if (!HasSelection()) {
        // The range to delete becomes the selection, so Insert with no bytes can remove it. If the
        // target is where the caret already stands, the selection stays empty and Insert returns
        // false.
        Anchor_ = Clamp(to);
    }
    return Insert({}, false);
}

void ProgramTextBuffer::Replace(LineSpot from, LineSpot to, std::string_view bytes, bool typed) {
    // Removed is copied up to and including to.Line, so there must be at least one line to copy.
    if (Lines_.empty()) {
        Lines_.emplace_back();
    }
    LineEdit edit;
    edit.First = from.Line;
    // Taken before Select moves the caret; the history compares it with the previous edit's After
    // to decide whether typing continues.
    edit.Before = LineSelection{Caret_, Anchor_};
    edit.Removed.assign(Lines_.begin() + static_cast<std::ptrdiff_t>(from.Line),
                        Lines_.begin() + static_cast<std::ptrdiff_t>(to.Line) + 1);
    // Builds the new text as the head of the first line, the bytes and the tail of the last line.
    // With "G1 X10" and "Y5" selected from {0, 3} to {1, 1}, inserting "A", LF, "B" gives the
    // lines "G1 A" and "B5".
    std::string joined(std::string_view(edit.Removed.front()).substr(0, from.Column));
    joined.append(bytes);
    const auto breaks = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const std::size_t lastBreak = joined.rfind('\n');
    // Worked out before the tail is appended, while the joined text ends where the caret belongs.
    // In the example above there is one break, at index 4 of 6 bytes, so the caret goes to {1, 1}.
    const LineSpot caret{from.Line + breaks,
                         lastBreak == std::string::npos ? joined.size() : joined.size() - lastBreak - 1};
    joined.append(std::string_view(edit.Removed.back()).substr(to.Column));
    std::size_t start = 0;
    for (std::size_t end = joined.find('\n'); end != std::string::npos; end = joined.find('\n', start)) {
        edit.Inserted.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    // The piece after the last LF is added even when empty, so Inserted has at least one line and
    // a trailing LF opens a new line.
    edit.Inserted.push_back(joined.substr(start));
    Apply(edit.First, edit.Removed.size(), edit.Inserted);
    // Must follow Apply, since Select clamps to the text as it now is; After then holds the
    // clamped caret.
    Select(caret, caret);
    edit.After = LineSelection{Caret_, Anchor_};
    History_.Record(std::move(edit), typed);
}

// Keeps the rules of an empty store: it is edited as one empty line, and one empty line left is
// no lines.
void ProgramTextBuffer::Apply(std::size_t first, std::size_t count,
                              const std::vector<std::string>& inserted) {
    // Undoing the deletion of all text needs this: the edit's Inserted is one empty line, which
    // the store has dropped, and ReplaceLines needs it there to overwrite.
    if (Lines_.empty()) {
        Lines_.emplace_back();
    }
    ReplaceLines(Lines_, first, count, inserted);
    if (Lines_.size() == 1 && Lines_.front().empty()) {
        Lines_.clear();
    }
    for (const std::string& line : inserted) {
        LongestEdited_ = std::max(LongestEdited_, line.size());
    }
}

bool ProgramTextBuffer::Undo() {
    if (!Editable()) {
        return false;
    }
    const LineEdit* edit = History_.Undo();
    if (edit == nullptr) {
        return false;
    }
    // The lines now in the text are the Inserted ones, so their number is what gets replaced. The
    // edit pointer refers into History_, which neither Apply nor Select changes.
    Apply(edit->First, edit->Inserted.size(), edit->Removed);
    Select(edit->Before.Caret, edit->Before.Anchor);
    return true;
}

bool ProgramTextBuffer::Redo() {
    if (!Editable()) {
        return false;
    }
    const LineEdit* edit = History_.Redo();
    if (edit == nullptr) {
        return false;
    }
    // Line positions still match because steps are remade in the reverse order of their undoing,
    // and a new edit in between would have emptied the redo list.
    Apply(edit->First, edit->Removed.size(), edit->Inserted);
    Select(edit->After.Caret, edit->After.Anchor);
    return true;
}
