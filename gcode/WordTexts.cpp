#include "gcode/WordTexts.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velmora {

WordTexts::WordTexts(std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
        Add(word);
    }
}

void WordTexts::Grow(std::size_t bytes) {
    Bytes_.resize(std::max(bytes, 2 * Bytes_.size()));
}

std::string_view WordTexts::ReserveKeeping(std::size_t bytes, std::string_view text) {
    // The text may be one of these words: where it lies is noted before the buffer can move.
    const bool inside = !text.empty() && std::greater_equal<const char*>()(text.data(), Bytes_.data()) &&
                        std::less<const char*>()(text.data(), Bytes_.data() + Bytes_.size());
    const std::size_t from = inside ? static_cast<std::size_t>(text.data() - Bytes_.data()) : 0;
    Reserve(bytes);
    return inside ? std::string_view(Bytes_.data() + from, text.size()) : text;
}

std::size_t WordTexts::Put(std::string_view text) {
    text = ReserveKeeping(Used_ + text.size(), text);
    const std::size_t begin = Used_;
    if (!text.empty()) {
        std::memmove(Bytes_.data() + begin, text.data(), text.size());
    }
    Used_ += text.size();
    return begin;
}

void WordTexts::Add(std::string_view text) {
    const std::size_t begin = Put(text);
    Stretches_.push_back({begin, text.size()});
}

void WordTexts::AppendToLast(std::string_view text) {
    Stretch& last = Stretches_.back();
    if (last.Begin + last.Size != Used_) {
        // Moved after all others first, so that the text can follow it. Room for both is made
        // before either is put: the text may be a view of these texts, which growing would move.
        text = ReserveKeeping(Used_ + last.Size + text.size(), text);
        last.Begin = Put((*this)[Stretches_.size() - 1]);
    }
    Put(text);
    last.Size += text.size();
}

void WordTexts::Insert(std::size_t position, std::string_view text) {
    const std::size_t begin = Put(text);
    Stretches_.insert(Stretches_.begin() + static_cast<std::ptrdiff_t>(position),
                      Stretch{begin, text.size()});
}

void WordTexts::Erase(std::size_t k) {
    Stretches_.erase(Stretches_.begin() + static_cast<std::ptrdiff_t>(k));
}

void WordTexts::Replace(std::size_t k, std::string_view text) {
    const std::size_t begin = Put(text);
    Stretches_[k] = {begin, text.size()};
}

bool operator==(const WordTexts& a, const WordTexts& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) {
            return false;
        }
    }
    return true;
}

}  // namespace velmora
