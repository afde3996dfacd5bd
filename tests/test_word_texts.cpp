// The word texts of a parsed line: stretches of one buffer, changed in place of word strings.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gcode/WordTexts.h"

namespace velmora {
namespace {

std::vector<std::string> Texts(const WordTexts& words) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < words.size(); ++k) {
        texts.emplace_back(words[k]);
    }
    return texts;
}

using Strings = std::vector<std::string>;

TEST(WordTexts, StretchesOfATakenLineAreItsWords) {
    WordTexts words;
    const std::string line = "G1 X5.12 (c)";
    words.TakeLine(line);
    words.AddStretch(1, 2);
    words.AddStretch(4, 5);
    words.AddStretch(10, 2);
    words.AddStretch(0, 0);
    EXPECT_EQ(Texts(words), (Strings{"1 ", "5.12 ", "c)", ""}));
    EXPECT_EQ(words, (WordTexts{"1 ", "5.12 ", "c)", ""}));
    EXPECT_FALSE(words == (WordTexts{"1 ", "5.12 ", "c)"}));
    EXPECT_FALSE(words == (WordTexts{"1 ", "5.12", "c)", ""}));
}

TEST(WordTexts, ClearingLeavesNoWordAndTheNextLineReadsAlone) {
    WordTexts words{"first", "second"};
    words.Clear();
    EXPECT_TRUE(words.empty());
    words.TakeLine("X7");
    words.AddStretch(1, 1);
    EXPECT_EQ(Texts(words), Strings{"7"});
}

// Each change, on words that are stretches of a taken line and on words added after it; the
// other words keep their texts whatever moves.
TEST(WordTexts, ChangesTouchOnlyTheirWord) {
    struct Case {
        const char* name;
        void (*change)(WordTexts&);
        Strings expected;
    };
    const Case cases[] = {
        {"append to the last word, a stretch of the line",
         [](WordTexts& w) { w.AppendToLast("+"); },
         {"a", "bb", "ccc+"}},
        {"append twice to the last word",
         [](WordTexts& w) {
             w.AppendToLast("+");
             w.AppendToLast("-");
         },
         {"a", "bb", "ccc+-"}},
        {"insert at the front", [](WordTexts& w) { w.Insert(0, "new"); }, {"new", "a", "bb", "ccc"}},
        {"insert in the middle", [](WordTexts& w) { w.Insert(2, ""); }, {"a", "bb", "", "ccc"}},
        {"insert at the end", [](WordTexts& w) { w.Insert(3, "z"); }, {"a", "bb", "ccc", "z"}},
        {"erase the middle word", [](WordTexts& w) { w.Erase(1); }, {"a", "ccc"}},
        {"replace the first word",
         [](WordTexts& w) { w.Replace(0, "longer text"); },
         {"longer text", "bb", "ccc"}},
        {"replace, then append to the replaced last word",
         [](WordTexts& w) {
             w.Replace(2, "x");
             w.AppendToLast("y");
         },
         {"a", "bb", "xy"}},
        {"add after an insert, then append to it",
         [](WordTexts& w) {
             w.Insert(0, "i");
             w.Add("new");
             w.AppendToLast("er");
         },
         {"i", "a", "bb", "ccc", "newer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordTexts words;
        words.TakeLine("abbccc");
        words.AddStretch(0, 1);
        words.AddStretch(1, 2);
        words.AddStretch(3, 3);
        c.change(words);
        EXPECT_EQ(Texts(words), c.expected);
    }
}

// A word's own text, or another word's, given back as new text: the buffer may move as it grows,
// and the text must be read from where it lies then, not from where it lay.
TEST(WordTexts, TextTakenFromTheWordsThemselvesSurvivesTheBufferGrowing) {
    const std::string longWord(300, 'w');
    WordTexts words;
    words.TakeLine(longWord + "k");  // no spare room: the next text makes the buffer grow
    words.AddStretch(0, longWord.size());
    words.AddStretch(longWord.size(), 1);

    words.Replace(1, words[0]);
    EXPECT_EQ(Texts(words), (Strings{longWord, longWord}));
    words.Add(words[1]);
    words.AppendToLast(words[0]);
    words.Insert(0, words[2]);
    EXPECT_EQ(Texts(words), (Strings{longWord + longWord, longWord, longWord, longWord + longWord}));
}

// Text appended to a last word that must first move after the others: the move may make the
// buffer grow, and the text, a view of another word, must be read from where it lies then.
TEST(WordTexts, TextAppendedToAWordThatMovesSurvivesTheBufferGrowing) {
    const std::string longWord(300, 'w');
    WordTexts words;
    words.TakeLine("a" + longWord);  // no spare room: moving "a" makes the buffer grow
    words.AddStretch(1, longWord.size());
    words.AddStretch(0, 1);  // the last word does not end where the texts end

    words.AppendToLast(words[0]);
    EXPECT_EQ(Texts(words), (Strings{longWord, "a" + longWord}));
}

TEST(WordTexts, ACopyKeepsItsTextsWhenTheOriginalChanges) {
    WordTexts words{"1 ", "2"};
    const WordTexts copy = words;
    words.Replace(0, "9");
    words.Erase(1);
    EXPECT_EQ(Texts(copy), (Strings{"1 ", "2"}));
    EXPECT_EQ(Texts(words), Strings{"9"});
}

}  // namespace
}  // namespace velmora
