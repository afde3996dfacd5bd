#pragma once
// The texts of a parsed line's words, held in one buffer: word k is a view of a stretch of it.
//
// The parse copies the line once and takes each word as a stretch of that copy, so reading a line
// makes no string per word. A word given new text, or put in, gets its text after the others; the
// stretches need not be in word order or next to each other. A view given by operator[] is valid
// until the next change to the texts; a change may take its new text from such a view.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class WordTexts {
  public:
    WordTexts() = default;
    WordTexts(std::initializer_list<std::string_view> words);

    std::size_t size() const { return Stretches_.size(); }
    bool empty() const { return Stretches_.empty(); }
    std::string_view operator[](std::size_t k) const {
        return {Bytes_.data() + Stretches_[k].Begin, Stretches_[k].Size};
    }

    // Empties the texts, keeping their storage for the next line.
    void Clear() {
        Stretches_.clear();
        Used_ = 0;
    }

    // Copies `text` in as the bytes that the words added by AddStretch are taken from; the line's
    // texts must be empty.
    void TakeLine(std::string_view text) {
        Reserve(text.size());
        text.copy(Bytes_.data(), text.size());
        Used_ = text.size();
    }
    // A new last word whose text is bytes [begin, begin + size) of those taken.
    void AddStretch(std::size_t begin, std::size_t size) { Stretches_.push_back({begin, size}); }

    // A new last word with this text.
    void Add(std::string_view text);
    // Appends to the last word's text: its bytes move after all others unless they already end there.
    void AppendToLast(std::string_view text);
    // A word of its own before word `position` (or at the end).
    void Insert(std::size_t position, std::string_view text);
    void Erase(std::size_t k);
    void Replace(std::size_t k, std::string_view text);

    friend bool operator==(const WordTexts& a, const WordTexts& b);

  private:
    struct Stretch {
        std::size_t Begin = 0;
        std::size_t Size = 0;
    };

    // Room for `bytes` in all, keeping the bytes in use.
    void Reserve(std::size_t bytes) {
        if (Bytes_.size() < bytes) {
            Grow(bytes);
        }
    }
    void Grow(std::size_t bytes);
    // Reserve(bytes), giving back text where it lies afterwards: a view of these texts moves with
    // them.
    std::string_view ReserveKeeping(std::size_t bytes, std::string_view text);
    // Puts text after the bytes in use and gives where it starts.
    std::size_t Put(std::string_view text);

    std::string Bytes_;  // its size is the room; Used_ of it holds texts
    std::size_t Used_ = 0;
    std::vector<Stretch> Stretches_;
};

}  // namespace velmora
