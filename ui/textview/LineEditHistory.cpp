#include "ui/textview/LineEditHistory.h"

#include <algorithm>
#include <iterator>
#include <utility>

void ReplaceLines(std::vector<std::string>& lines, std::size_t first, std::size_t count,
                  const std::vector<std::string>& inserted) {
    // Overwrite the lines both ranges share, then insert or erase only the difference, so that an
    // edit within one line of a long program moves no other line.
    const std::size_t shared = std::min(count, inserted.size());
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(first);
    std::copy_n(inserted.begin(), shared, at);
    const auto rest = at + static_cast<std::ptrdiff_t>(shared);
    if (inserted.size() > count) {
        lines.insert(rest, inserted.begin() + static_cast<std::ptrdiff_t>(shared), inserted.end());
    } else if (count > inserted.size()) {
        lines.erase(rest, rest + static_cast<std::ptrdiff_t>(count - shared));
    }
}

void LineEditHistory::Record(LineEdit edit, bool typed) {
    Undone_.clear();
    if (typed && !Done_.empty()) {
        Step& last = Done_.back();
        const bool continues = last.Typed && last.Edit.Inserted.size() == 1 && edit.Removed.size() == 1 &&
                               edit.Inserted.size() == 1 && last.Edit.First == edit.First &&
                               last.Edit.After == edit.Before;
        if (continues) {
            last.Edit.Inserted = std::move(edit.Inserted);
            last.Edit.After = edit.After;
            return;
        }
    }
    Done_.push_back(Step{std::move(edit), typed});
}

const LineEdit* LineEditHistory::Undo() {
    if (Done_.empty()) {
        return nullptr;
    }
    Undone_.push_back(std::move(Done_.back()));
    Done_.pop_back();
    // Once taken back, the step is no longer the place for the next typed character to join.
    Undone_.back().Typed = false;
    return &Undone_.back().Edit;
}

const LineEdit* LineEditHistory::Redo() {
    if (Undone_.empty()) {
        return nullptr;
    }
    Done_.push_back(std::move(Undone_.back()));
    Undone_.pop_back();
    return &Done_.back().Edit;
}

void LineEditHistory::Clear() {
    Done_.clear();
    Undone_.clear();
}
