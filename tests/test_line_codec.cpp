// Parsing a G-code line into words and values, and rebuilding its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gcode/LineCodec.h"
#include "gcode/ParsedLine.h"

namespace velmora {

// Shown as a list of quoted texts where an expectation fails.
void PrintTo(const WordTexts& words, std::ostream* out) {
    *out << '{';
    // The first item gets only an opening quote and later ones a comma and a blank before theirs,
    // so two words print as {"1 ", "2"} and an empty list as {}. The quotes make trailing blanks
    // visible.
    for (std::size_t k = 0; k < words.size(); ++k) {
        *out << (k == 0 ? "\"" : ", \"") << words[k] << '"';
    }
    *out << '}';
}

namespace {

// Each call fills a fresh record, so a value the parser leaves alone shows the default of
// ParsedLine and not something from an earlier line.
ParsedLine Parse(std::string_view text) {
    ParsedLine line;
    ParseGCodeLine(text, line);
    return line;
}

// Every field, the values whose flag is false included.
void ExpectIdentical(const ParsedLine& actual, const ParsedLine& expected) {
    // EXPECT and not ASSERT, so one failing record reports every field that differs. The long
    // double values are compared for exact equality, with no tolerance.
    EXPECT_EQ(actual.Letters, expected.Letters);
    EXPECT_EQ(actual.WordText, expected.WordText);
    EXPECT_EQ(actual.N, expected.N);
    EXPECT_EQ(actual.G, expected.G);
    EXPECT_EQ(actual.X, expected.X);
    EXPECT_EQ(actual.Y, expected.Y);
    EXPECT_EQ(actual.Z, expected.Z);
    EXPECT_EQ(actual.F, expected.F);
    EXPECT_EQ(actual.I, expected.I);
    EXPECT_EQ(actual.J, expected.J);
    EXPECT_EQ(actual.NInUse, expected.NInUse);
    EXPECT_EQ(actual.GInUse, expected.GInUse);
    EXPECT_EQ(actual.XInUse, expected.XInUse);
    EXPECT_EQ(actual.YInUse, expected.YInUse);
    EXPECT_EQ(actual.ZInUse, expected.ZInUse);
    EXPECT_EQ(actual.IInUse, expected.IInUse);
    EXPECT_EQ(actual.JInUse, expected.JInUse);
    EXPECT_EQ(actual.FInUse, expected.FInUse);
}

// ---------------------------------------------------------------------------------------------
// Parse, then rebuild, with the caller's changes in between where a case has them.

struct RebuildCase {
    // Names the case in failure output, through the PrintTo below.
    const char* note;
    std::string source;
    std::function<void(ParsedLine&)> change;  // empty: the record is rebuilt as parsed
    std::string expected;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter of a
// failing case. Without it the parameter would be shown as raw bytes.
void PrintTo(const RebuildCase& c, std::ostream* out) {
    *out << c.note << ": \"" << c.source << "\"";
}

class RebuildTest : public ::testing::TestWithParam<RebuildCase> {};

// Runs once for each RebuildCase of both suites below, KnownLines and MoreLines. The comparison is
// on the whole text, so a lost or added blank fails as surely as a wrong number.
TEST_P(RebuildTest, RebuildsTheLine) {
    const RebuildCase& c = GetParam();
    ParsedLine line = Parse(c.source);
    // Cases with {} hold an empty std::function, and calling one throws std::bad_function_call.
    if (c.change) {
        c.change(line);
    }
    EXPECT_EQ(RebuildGCodeLine(line), c.expected);
}

// The cases every codec change must keep.
INSTANTIATE_TEST_SUITE_P(
    KnownLines, RebuildTest,
    ::testing::Values(
        RebuildCase{"default Testing page text",
                    "N82120G1X4.5743Y5.1650Z-0.2937F100.0",
                    {},
                    "N82120G1X4.5743Y5.1650Z-0.2937F100"},
        RebuildCase{"comment keeps its closing parenthesis",
                    "G01 X1 Y2 (cut here)",
                    {},
                    "G1X1.0000Y2.0000 (cut here)"},
        RebuildCase{"undecoded words upper-cased with their blanks", "m3 s12000", {}, "M3 S12000"},
        RebuildCase{"a comment gains a blank in front", "(Header)", {}, " (Header)"},
        RebuildCase{"a line with no letter", "%", {}, "%"}, RebuildCase{"an empty line", "", {}, ""},
        RebuildCase{"leading blanks are lead characters", "  G0 Z5", {}, "  G0Z5.0000"},
        RebuildCase{"the slash is a lead character", "/G1 X1", {}, "/G1X1.0000"},
        RebuildCase{"only the first G is decoded", "G90 G1 X1", {}, "G90G1 X1.0000"},
        RebuildCase{"a second X word is lost", "X1 Y2 X3", {}, "X1.0000Y2.0000"},
        RebuildCase{"Z set by the caller follows Y", "G1 Y2.5",
                    [](ParsedLine& line) {
                        // The source has no Z word, yet Z is written: the coordinates in use go
                        // out together, in the order X, Y, Z, where the first coordinate word
                        // stands. Here the Y word gives that place.
                        line.Z = -0.5L;
                        line.ZInUse = true;
                    },
                    "G1Y2.5000Z-0.5000"},
        RebuildCase{"a coordinate flag without a coordinate word", "M3",
                    [](ParsedLine& line) {
                        // Letters holds only M, so the line has no place at which coordinates are
                        // written, and the value and its flag change nothing.
                        line.X = 1.0L;
                        line.XInUse = true;
                    },
                    "M3"},
        RebuildCase{
            "a semicolon starts a comment to the end of the line", "G1 X1 ; move", {}, "G1X1.0000 ; move"},
        RebuildCase{"a G that is not an integer is kept as typed", "G38.2 Z-1 F10", {}, "G38.2 Z-1.0000F10"},
        RebuildCase{"a lone point reads as 0", "G1 X.", {}, "G1X0.0000"},
        RebuildCase{"zero after rounding has no sign", "G1 Z-0.00001", {}, "G1Z0.0000"},
        RebuildCase{"the feed rounds half away from zero", "G1 F12.5", {}, "G1F13"},
        RebuildCase{"no J word is written for an absent J", "G2 X1 Y1 I0.5", {}, "G2X1.0000Y1.0000I0.5000"},
        RebuildCase{"words after a closed comment are read", "G1 X1 (a) Y2", {}, "G1X1.0000Y2.0000 (a) "}));

// More of the same rules, and what callers such as the warp run do to a record.
INSTANTIATE_TEST_SUITE_P(
    MoreLines, RebuildTest,
    ::testing::Values(
        RebuildCase{"the run renumbers", "N10 G1 X1", [](ParsedLine& line) { line.N = 20; }, "N20G1X1.0000"},
        RebuildCase{"a run's line numbers go past 32 bits", "N10 G1 X1",
                    [](ParsedLine& line) { line.N = 5'000'000'002; }, "N5000000002G1X1.0000"},
        RebuildCase{"the run changes the G number", "G0 X1 Y2", [](ParsedLine& line) { line.G = 1; },
                    "G1X1.0000Y2.0000"},
        RebuildCase{"a flag cleared by the caller leaves its word out", "N5 G1 X1 Y2 F300",
                    [](ParsedLine& line) {
                        // The letters N, Y and F stay in Letters with their texts. The cleared
                        // flags alone keep the words out, and the original text is not written in
                        // their stead.
                        line.NInUse = false;
                        line.YInUse = false;
                        line.FInUse = false;
                    },
                    "G1X1.0000"},
        RebuildCase{"G cleared writes every G word as typed", "G90 G1 X1",
                    [](ParsedLine& line) { line.GInUse = false; }, "G90 G1 X1.0000"},
        RebuildCase{"a flag cannot add an N, G, F, I or J word", "G1 X1",
                    [](ParsedLine& line) {
                        // Letters is "GX", and these words are written only where their own letter
                        // stands. That differs from X, Y and Z, which need just one coordinate
                        // word among them.
                        line.NInUse = line.FInUse = line.IInUse = line.JInUse = true;
                        line.N = 5;
                        line.F = 100.0L;
                    },
                    "G1X1.0000"},
        RebuildCase{"a caller can give a value to an undecodable N", "N X1",
                    [](ParsedLine& line) {
                        // The text after N is a single blank, so the parse leaves NInUse false.
                        // The letter is still in Letters and marks the place where N7 is written.
                        line.N = 7;
                        line.NInUse = true;
                    },
                    "N7X1.0000"},
        RebuildCase{
            "coordinates go together at the first coordinate", "Z3 M8 Y2 X1", {}, "X1.0000Y2.0000Z3.0000M8 "},
        RebuildCase{"X set by the caller on a Z-only line", "G0 Z5",
                    [](ParsedLine& line) {
                        // The Z word gives the place, and X goes in front of Z there. Four
                        // decimals turn -1.23456 into -1.2346.
                        line.X = -1.23456L;
                        line.XInUse = true;
                    },
                    "G0X-1.2346Z5.0000"},
        RebuildCase{"N, F, I and J at every position with one value",
                    "N1 N2 F5 F6 I1 I2 J3 J4",
                    {},
                    "N1N1F5F5I1.0000I1.0000J3.0000J3.0000"},
        RebuildCase{"I and J each by their own flag", "G2 X1 I0.5 J;", {}, "G2X1.0000I0.5000 ;"},
        RebuildCase{"J without I", "G3 X1 I J-0.5", {}, "G3X1.0000J-0.5000"},
        RebuildCase{"later G words keep their text", "g1 g2.5 x1", {}, "G1G2.5 X1.0000"},
        RebuildCase{"signs and leading zeros", "N-5 G+01 X+007.50 Y-.25", {}, "N-5G1X7.5000Y-0.2500"},
        RebuildCase{"an X with two points disappears", "G1 X1..2 Y3", {}, "G1Y3.0000"},
        RebuildCase{"an X with no number disappears", "G1 X Y3", {}, "G1Y3.0000"},
        RebuildCase{"a closing parenthesis outside a comment is text", "G1 X1) Y2", {}, "G1Y2.0000"},
        RebuildCase{
            "tabs and blanks around a number are stripped", "G1\tX\t1\t\tY 2 ", {}, "G1X1.0000Y2.0000"},
        RebuildCase{"a tab before the first letter is a lead character", "\tG1 X1", {}, "\tG1X1.0000"},
        RebuildCase{"lower case comment text keeps its case",
                    "g1 x1 (Keep Case here)",
                    {},
                    "G1X1.0000 (Keep Case here)"},
        RebuildCase{"comments do not nest: the first closing parenthesis ends one",
                    "(a (b) c) x1",
                    {},
                    " (a (b) C) X1.0000"},
        RebuildCase{"a semicolon inside parentheses is comment text",
                    "G0 (a;b) X1 ;c (d)",
                    {},
                    "G0 (a;b) X1.0000 ;c (d)"},
        RebuildCase{"a comment that is never closed runs to the end of the line",
                    "G1 X1 (open Y2",
                    {},
                    "G1X1.0000 (open Y2"},
        RebuildCase{"blanks after a lead character are lead characters too", "  % (note)", {}, "  %  (note)"},
        RebuildCase{"letters after a number make words of their own", "G1X1E5", {}, "G1X1.0000E5"},
        RebuildCase{"bytes above 127 are text, never letters", "M3\xe9 x1\xb5", {}, "M3\xe9 "},
        RebuildCase{"an integer beyond 32 bits does not convert", "N2147483648 G1 X1", {}, "G1X1.0000"},
        RebuildCase{"the 32-bit limits do", "N-2147483648 G2147483647", {}, "N-2147483648G2147483647"},
        RebuildCase{"a number beyond the extended range does not convert",
                    "G1 X" + std::string(5000, '9') + " Y1",
                    {},
                    "G1Y1.0000"},
        RebuildCase{"the feed rounds half away from zero below zero too", "G1 F-2.5", {}, "G1F-3"},
        RebuildCase{"a feed that rounds to zero has no sign", "G1 F-0.4", {}, "G1F0"},
        RebuildCase{
            "a huge coordinate keeps 18 digits", "X123456789012345678901", {}, "X123456789012345679000.0000"},
        RebuildCase{"a semicolon after a long word that ends in blanks takes none of its own",
                    "M3" + std::string(300, ' ') + ";c",
                    {},
                    "M3" + std::string(300, ' ') + ";c"},
        RebuildCase{"a semicolon after a long word that ends in a character takes a blank",
                    "G1 X1 M" + std::string(300, '3') + ";c",
                    {},
                    "G1X1.0000M" + std::string(300, '3') + " ;c"},
        RebuildCase{"a comment cut for length keeps its closing parenthesis",
                    "(" + std::string(1100, 'a') + ") X1",
                    {},
                    " (" + std::string(999, 'a') + ") X1.0000"}));

// ---------------------------------------------------------------------------------------------
// The fields of a parse.

TEST(ParseGCodeLine, DecodesTheDefaultTestingText) {
    // There are no blanks in this line, so each text in WordText is just the number after its
    // letter. Digits stay as typed there ("5.1650", "100.0") even where the value has a shorter
    // form.
    const ParsedLine line = Parse("N82120G1X4.5743Y5.1650Z-0.2937F100.0");
    ParsedLine expected;
    expected.Letters = "NGXYZF";
    expected.WordText = {"82120", "1", "4.5743", "5.1650", "-0.2937", "100.0"};
    expected.N = 82120;
    expected.G = 1;
    expected.X = 4.5743L;
    expected.Y = 5.165L;
    expected.Z = -0.2937L;
    expected.F = 100.0L;
    expected.NInUse = expected.GInUse = expected.XInUse = expected.YInUse = expected.ZInUse =
        expected.FInUse = true;
    ExpectIdentical(line, expected);
}

// Letters and WordText run in parallel: the text at index k is what follows the letter at index k,
// without the letter itself. Blanks behind a number belong to that word's text.
TEST(ParseGCodeLine, KeepsEachWordsTextAsTyped) {
    struct Case {
        std::string source;
        std::string letters;
        WordTexts words;
    };
    // In "#<z_safe> = 5" the # and < come before any letter, so each is an entry of its own with
    // an empty text. Then z opens a word that takes "_", the letters s, a and f open words with
    // nothing in them, and e takes the rest, "> = 5".
    const Case cases[] = {
        {"G01 X1 Y2 (cut here)", "GXY(", {"01 ", "1 ", "2 ", "cut here)"}},
        {"m3 s12000", "MS", {"3 ", "12000"}},
        {"(Header)", "(", {"Header)"}},
        {"%", "%", {""}},
        {"", "", {}},
        {"  G0 Z5", "  GZ", {"", "", "0 ", "5"}},
        {"/G1 X1", "/GX", {"", "1 ", "1"}},
        {"G1 X1 ; move", "GX;", {"1 ", "1 ", " move"}},
        {"G1 X1 (a) Y2", "GX(Y", {"1 ", "1 ", "a) ", "2"}},
        {"g1 x1 (Mixed Case (inner))", "GX(", {"1 ", "1 ", "Mixed Case (inner))"}},
        {"#<z_safe> = 5", "#<ZSAFE", {"", "", "_", "", "", "", "> = 5"}},
        {"G1\tX1;", "GX;", {"1\t", "1", ""}},
        {"N1 )X2", "NX", {"1 )", "2"}},
        {"(", "(", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source \"" + c.source + "\"");
        const ParsedLine line = Parse(c.source);
        EXPECT_EQ(line.Letters, c.letters);
        EXPECT_EQ(line.WordText, c.words);
    }
}

// Only the first word of a letter decides its flag. "X1 X" sets XInUse, while "X X1" does not,
// because the second X is never tried in place of the first.
TEST(ParseGCodeLine, SetsAFlagExactlyWhenTheFirstWordConverts) {
    struct Case {
        std::string source;
        std::string inUse;  // the letters whose flag is set, in the order N G X Y Z I J F
    };
    // In "X Y. Z-" only Y is set: a lone point reads as 0, but nothing at all or a bare sign is no
    // number. N and G take integers only, so "N1.0 G1.0" sets neither flag.
    const Case cases[] = {
        {"N82120G1X4.5743Y5.1650Z-0.2937F100.0", "NGXYZF"},
        {"G2 X1 Y1 I0.5", "GXYI"},
        {"G3 X1 Y1 I0.5 J-.5", "GXYIJ"},
        {"G38.2 Z-1 F10", "ZF"},
        {"G1 X1 ; move", "GX"},
        {"m3 s12000", ""},
        {"(X1 Y2 N3)", ""},
        {"X Y. Z-", "Y"},
        {"X1 X", "X"},
        {"X X1", ""},
        {"N01 G01", "NG"},
        {"N1.0 G1.0", ""},
        {"F+100", "F"},
        {"F1e3", "F"},  // E3 is a word of its own
    };
    // Position i here names the flag at position i of the array below, so the two must keep the
    // same order. A mismatch would put the wrong letter into the string that is compared.
    const std::string flagLetters = "NGXYZIJF";
    for (const Case& c : cases) {
        SCOPED_TRACE("source \"" + c.source + "\"");
        const ParsedLine line = Parse(c.source);
        const bool flags[] = {line.NInUse, line.GInUse, line.XInUse, line.YInUse,
                              line.ZInUse, line.IInUse, line.JInUse, line.FInUse};
        std::string inUse;
        for (std::size_t i = 0; i < flagLetters.size(); ++i) {
            if (flags[i]) {
                inUse += flagLetters[i];
            }
        }
        EXPECT_EQ(inUse, c.inUse);
    }
}

TEST(ParseGCodeLine, LeavesDefaultsForAbsentAndUnconvertedWords) {
    // X and Y are present but do not convert. The semicolon then makes the rest of the line
    // comment text, so Z, I, J and M3 are no words at all; both ways of having no value are
    // covered.
    const ParsedLine line = Parse("G38.2 X1..2 Y; Z I J M3");
    EXPECT_FALSE(line.GInUse);
    EXPECT_EQ(line.X, 0.0L);
    EXPECT_EQ(line.Y, 0.0L);
    EXPECT_EQ(line.Z, 0.0L);
    EXPECT_EQ(line.I, 0.0L);
    EXPECT_EQ(line.J, 0.0L);
    const ParsedLine noG = Parse("X1 Y2");
    // G is 1 when the line has no G word, so the value alone does not tell whether one was there.
    // Only GInUse does.
    EXPECT_EQ(noG.G, 1);
    EXPECT_FALSE(noG.GInUse);
    EXPECT_FALSE(noG.NInUse);
    EXPECT_FALSE(noG.FInUse);
}

TEST(ParseGCodeLine, ReadsValuesExactly) {
    // The L suffix on the expected values matters: where long double is wider than double, 0.1 and
    // 0.1L are different numbers, and a parser that went through double would fail these exact
    // comparisons.
    const ParsedLine line = Parse("X0.1 Y-123456.7891 Z1e0 I.0001 J-0. F99999.99999");
    EXPECT_EQ(line.X, 0.1L);
    EXPECT_EQ(line.Y, -123456.7891L);
    EXPECT_EQ(line.Z, 1.0L);  // "1", then the word E0
    EXPECT_EQ(line.I, 0.0001L);
    EXPECT_EQ(line.J, 0.0L);
    EXPECT_EQ(line.F, 99999.99999L);
}

TEST(ParseGCodeLine, CutsACommentAtAThousandCharacters) {
    std::string comment;
    // The letters run through the alphabet, so text taken from the wrong place would differ from
    // the expected substring. A comment of one repeated letter would hide that.
    for (int i = 0; i < 1500; ++i) {
        comment += static_cast<char>('a' + i % 26);
    }
    const ParsedLine line = Parse("G1 X1 (" + comment);
    // ASSERT, because the next line indexes the third word and must not run if the parse gave
    // fewer.
    ASSERT_EQ(line.Letters, "GX(");
    EXPECT_EQ(line.WordText[2], comment.substr(0, 1000));
    EXPECT_EQ(RebuildGCodeLine(line), "G1X1.0000 (" + comment.substr(0, 1000));

    // Exactly a thousand characters are all kept.
    const ParsedLine exact = Parse("(" + comment.substr(0, 1000));
    EXPECT_EQ(exact.WordText[0], comment.substr(0, 1000));
    // One character over the limit: 1001 go in and the last is dropped, while the 1000 above are
    // all kept. Together they pin the cut to the exact character.
    const ParsedLine longer = Parse("(" + comment.substr(0, 1001));
    EXPECT_EQ(longer.WordText[0], comment.substr(0, 1000));

    // A closed comment keeps its parenthesis when cut, so the words after it are words on the
    // next reading too.
    const ParsedLine closed = Parse("G1 (" + comment + ") X1");
    ASSERT_EQ(closed.Letters, "G(X");
    // With its parenthesis the comment has 1501 characters. It is cut to 1000, of which the last
    // is the parenthesis, so 999 letters remain. The blank after it was read behind the comment
    // and does not count towards the cut.
    EXPECT_EQ(closed.WordText[1], comment.substr(0, 999) + ") ");
    // If the cut dropped the parenthesis, the rebuilt line would hold an open comment, and X1
    // would be swallowed by it on this second parse.
    const ParsedLine again = Parse(RebuildGCodeLine(closed));
    ASSERT_EQ(again.Letters, "G(X");
    EXPECT_TRUE(again.XInUse);
    EXPECT_EQ(again.X, 1.0L);
}

TEST(ParseGCodeLine, KeepsEveryWordOfALongLine) {
    // 150 words, a comment among the last, and 120 lead characters: nothing is dropped.
    std::string source;
    std::string letters;
    for (int i = 0; i < 150; ++i) {
        // The 18 letters leave out N, G, X, Y, Z, I, J and F, so none of these 150 words is
        // decoded and each must come back exactly as typed, blank included.
        const char letter = "ABCDEHKLMOPQRSTUVW"[i % 18];
        source += letter;
        source += std::to_string(i) + " ";
        letters += letter;
    }
    source += "X1 Y2 (end)";
    letters += "XY(";
    const ParsedLine line = Parse(source);
    EXPECT_EQ(line.Letters, letters);
    ASSERT_EQ(line.WordText.size(), letters.size());
    // Words are counted from 0, so index 149 is the last of the 150, just before X. Its text ends
    // in the blank that the loop wrote.
    EXPECT_EQ(line.WordText[149], "149 ");
    EXPECT_TRUE(line.XInUse);
    EXPECT_TRUE(line.YInUse);
    // All up to the X word is expected unchanged. Only the tail differs from the source, since X
    // and Y are written with four decimals and without the blanks behind them.
    EXPECT_EQ(RebuildGCodeLine(line),
              source.substr(0, source.size() - std::string("X1 Y2 (end)").size()) + "X1.0000Y2.0000 (end)");

    // Each of these blanks becomes an entry in Letters, as they come before the first letter. The
    // rebuild must write all 120 again.
    const std::string lead(120, ' ');
    const ParsedLine padded = Parse(lead + "G1 X1");
    EXPECT_EQ(padded.Letters, lead + "GX");
    EXPECT_EQ(RebuildGCodeLine(padded), lead + "G1X1.0000");
}

TEST(ParseGCodeLine, OverwritesAReusedRecordCompletely) {
    ParsedLine line;
    // Sets every value, and several words that are only kept as text, so that anything the next
    // parse fails to reset shows up in the comparison below.
    ParseGCodeLine("N10 G2 X1 Y2 Z3 I4 J5 F600 M3 S1000 T1 (a long comment)", line);
    // A caller changes the record as the warp run does.
    line.G = 5;
    line.X = 99.0L;
    line.ZInUse = false;
    ParseGCodeLine("%", line);
    // A new record supplies the expected defaults for all fields not set here, so the changes made
    // to G, X and ZInUse above must be gone.
    ParsedLine expected;
    expected.Letters = "%";
    expected.WordText = {""};
    expected.F = line.F;  // no meaningful value without its flag
    ExpectIdentical(line, expected);
    EXPECT_EQ(RebuildGCodeLine(line), "%");

    // With no characters to read, the parse must still empty both lists. Otherwise the rebuild
    // would write the line before once more.
    ParseGCodeLine("", line);
    EXPECT_TRUE(line.Letters.empty());
    EXPECT_TRUE(line.WordText.empty());
    EXPECT_EQ(RebuildGCodeLine(line), "");

    // Goes from four words down to one. The old texts must be dropped and not just overwritten
    // from the front, or WordText would be longer than Letters.
    ParseGCodeLine("G1 X1 (a) Y2", line);
    ParseGCodeLine("x7", line);
    EXPECT_EQ(line.Letters, "X");
    EXPECT_EQ(line.WordText, WordTexts{"7"});
    EXPECT_EQ(RebuildGCodeLine(line), "X7.0000");
}

TEST(RebuildGCodeLine, LeavesTheRecordUnchanged) {
    const char* sources[] = {"N82120G1X4.5743Y5.1650Z-0.2937F100.0", "G90 G1 X1 Y2 X3 Z4",
                             "G2 X1 Y1 I0.5 J0.5 F10 (c)", "M3", "; a whole line of comment"};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        ParsedLine line = Parse(source);
        // Raises flags even for coordinates the source lacks, such as all three in "M3", so the
        // rebuild meets records that no parse would give.
        line.XInUse = line.YInUse = line.ZInUse = true;  // as a caller may
        const ParsedLine before = line;
        const std::string first = RebuildGCodeLine(line);
        ExpectIdentical(line, before);
        EXPECT_EQ(RebuildGCodeLine(line), first);  // and so gives the same text again
        // Appended behind earlier lines, the line reads as it does alone.
        std::string appended = "an earlier line\r\n";
        // Appends to what the string holds and adds no line end of its own. The expected text is
        // the earlier line followed by exactly what RebuildGCodeLine returns, so the earlier text
        // must not influence this line's blanks.
        AppendRebuiltLine(line, appended);
        EXPECT_EQ(appended, "an earlier line\r\n" + first);
    }
}

// ---------------------------------------------------------------------------------------------
// Every line of real CAM programs.

std::vector<std::string> RealProgramLines() {
    // Collects the lines of the files directly in VELMORA_PROGRAMS_DIR, without their line ends
    // and with empty lines kept. The iterator's order is unspecified, so no test may depend on
    // which program comes first.
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".md") {
            continue;
        }
        // Binary mode keeps "\r\n" as it is in the file on every platform, and the loop below does
        // the splitting itself.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                end = text.size();
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
            // Steps over the second half of a "\r\n" pair, which would otherwise count as an extra
            // empty line. For "G0\r\nG1" the end is at 2, so start becomes 3 and then 4. A lone \r
            // or \n ends a line by itself.
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
                ++start;
            }
        }
    }
    return lines;
}

// The number grammar of the coordinate letters, written out on its own: an optional sign, then
// digits, a point, digits, where either run of digits may be empty but not both with no point.
bool IsCoordinateNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    // Without a point the position is npos, and substr then gives the whole text as the part
    // before it.
    const std::string_view before = text.substr(0, point);
    const std::string_view after =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        // An empty part passes as well, which is what lets "5." and ".5" through.
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // The last condition rejects what is left when both parts are empty and there is no point, as
    // for "" or "-", while "." is accepted. "1..2" fails because the part after its first point is
    // ".2", which is not all digits.
    return allDigits(before) && allDigits(after) && (point != std::string_view::npos || !before.empty());
}

TEST(LineCodecOnRealPrograms, EveryLineParsesAndRebuildsStably) {
    const std::vector<std::string> lines = RealProgramLines();
    // Guards against a missing or shrunken set of programs: with few or no lines the loop below
    // would pass without having tested much.
    ASSERT_GT(lines.size(), 200000u);
    ParsedLine line;  // reused, as the warp run does
    ParsedLine again;
    for (const std::string& source : lines) {
        ParseGCodeLine(source, line);
        ASSERT_EQ(line.WordText.size(), line.Letters.size()) << source;
        for (const char letter : std::string("XYZIJF")) {
            const std::size_t at = line.Letters.find(letter);
            // Stays false when the letter is absent, so the check below also demands that no flag
            // is set without a word.
            bool converts = false;
            if (at != std::string::npos) {
                std::string text(line.WordText[at]);
                // The cast is needed where char is signed: a byte above 127 would be negative
                // there, count as at most 32 and be stripped as a blank.
                const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
                while (!text.empty() && blank(text.back())) {
                    text.pop_back();
                }
                while (!text.empty() && blank(text.front())) {
                    text.erase(text.begin());
                }
                // Judges the form only, not the size. A number too large for long double fits the
                // grammar yet does not convert, so this check relies on the programs holding none.
                converts = IsCoordinateNumber(text);
            }
            const bool inUse = letter == 'X'   ? line.XInUse
                               : letter == 'Y' ? line.YInUse
                               : letter == 'Z' ? line.ZInUse
                               : letter == 'I' ? line.IInUse
                               : letter == 'J' ? line.JInUse
                                               : line.FInUse;
            ASSERT_EQ(inUse, converts) << letter << " in " << source;
        }
        // Rebuilt text is a fixed point of parse and rebuild, except that a comment behind a
        // word kept as text (or at the start) gains its blank once more: that word's text
        // already ends in the blank added before.
        const std::string rebuilt = RebuildGCodeLine(line);
        ParseGCodeLine(rebuilt, again);
        const std::string twice = RebuildGCodeLine(again);
        const std::size_t comment = rebuilt.find('(');
        if (comment == std::string::npos) {
            ASSERT_EQ(twice, rebuilt) << source;
        } else {
            std::string grown = rebuilt;
            // The single difference allowed is one more blank before the first parenthesis.
            // "(Header)" rebuilds to " (Header)"; on the next reading that blank is a lead
            // character, and the comment gains another in front.
            grown.insert(comment, " ");
            ASSERT_TRUE(twice == rebuilt || twice == grown) << source << " gives " << twice;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The codec takes each word's text in one piece; a reading character by character, kept here as
// the plain account of the line's words, must give the same record for any text.

char ReferenceUpper(char c) {
    // Only the ASCII letters change, whatever the locale, so bytes above 127 pass through
    // untouched.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Splits the text itself but leaves number reading to ReadWordInteger and ReadWordDecimal. A
// comparison with it therefore tests how words are cut and which one is decoded, not the
// conversion of digits.
ParsedLine ReferenceParse(std::string_view text) {
    ParsedLine line;
    std::vector<std::string> words;
    // Once true, a character that is not a letter belongs to the last word. Before that it is a
    // lead character with an entry of its own. A comment counts as a letter here.
    bool letterSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = ReferenceUpper(text[i]);
        if (c == ';') {
            line.Letters += ';';
            // Taken from the source text and not from c, so the comment keeps its case. The text
            // may be empty when the semicolon is the last character.
            words.emplace_back(text.substr(i + 1, kMaxCommentLength));
            break;
        }
        if (c == '(') {
            const std::size_t close = text.find(')', i + 1);
            // One past the closing parenthesis, or the end of the text if there is none. For "(a)
            // Y2" close is 2 and end is 3, so the comment text is the two characters "a)".
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
            std::string comment(text.substr(i + 1, std::min(end - i - 1, kMaxCommentLength)));
            // The cut took the parenthesis off, so it replaces the last character kept. The length
            // stays at the limit, and an unclosed comment is left without one.
            if (close != std::string_view::npos && end - i - 1 > kMaxCommentLength) {
                comment.back() = ')';
            }
            line.Letters += '(';
            words.push_back(comment);
            letterSeen = true;
            // The loop's own increment then moves on to the first character behind the comment.
            i = end - 1;
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            letterSeen = true;
            line.Letters += c;
            words.emplace_back();
        } else if (letterSeen) {
            // Adds the upper-cased character. After a comment the last word is the comment itself,
            // so in "(a (b) c) x1" the text behind the first closing parenthesis is added to it as
            // " C) ".
            words.back() += c;
        } else {
            line.Letters += c;
            words.emplace_back();
        }
    }
    for (const std::string& word : words) {
        line.WordText.Add(word);
    }
    // The index found in Letters is valid for words because every branch above adds one entry to
    // each. The pointer stays good as words no longer grows.
    const auto first = [&line, &words](char letter) -> const std::string* {
        const std::size_t at = line.Letters.find(letter);
        return at == std::string::npos ? nullptr : &words[at];
    };
    if (const std::string* word = first('N')) {
        // N in the record is wider than the 32 bits read here. A typed number must fit 32 bits,
        // while a caller may set a larger one, such as 5000000002.
        std::int32_t number = 0;
        line.NInUse = ReadWordInteger(*word, number);
        line.N = number;
    }
    if (const std::string* word = first('G')) {
        line.GInUse = ReadWordInteger(*word, line.G);
    }
    const std::pair<char, std::pair<long double*, bool*>> decimals[] = {
        {'X', {&line.X, &line.XInUse}}, {'Y', {&line.Y, &line.YInUse}}, {'Z', {&line.Z, &line.ZInUse}},
        {'F', {&line.F, &line.FInUse}}, {'I', {&line.I, &line.IInUse}}, {'J', {&line.J, &line.JInUse}}};
    for (const auto& [letter, target] : decimals) {
        if (const std::string* word = first(letter)) {
            *target.second = ReadWordDecimal(*word, *target.first);
        }
    }
    return line;
}

// Random text from the characters that matter to the codec: letters of both cases, digits,
// signs, points, blanks, tabs, comments of both kinds (some longer than the cut), lead characters.
std::string RandomLineText(std::mt19937& random) {
    // Each position is equally likely, so the repeated digits make numbers common enough for many
    // words to convert.
    static const std::string kAlphabet =
        "GgXxYyZzIiJjFfNnMmKkRrOoAa0123456789012345678901234567890.-+  \t()();%/#:@";
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::uniform_int_distribution<int> rare(0, 99);
    std::string text;
    const std::size_t n = length(random);
    for (std::size_t k = 0; k < n; ++k) {
        text += kAlphabet[pick(random)];
        // Happens in about one step out of a hundred. The comment has 1000 to 1002 letters and
        // then its parenthesis, so it ends one to three characters over the cut, and the x1 behind
        // it shows whether reading resumes at the right place.
        if (rare(random) == 0) {
            // Appended, not `"(" + std::string(...)`: GCC 12 at -O3 takes that for an overlapping copy.
            text += '(';
            text.append(kMaxCommentLength + rare(random) % 3, 'c');
            text += ")x1";
        }
    }
    return text;
}

TEST(ParseGCodeLine, ReadsEveryLineAsACharacterByCharacterReadingDoes) {
    ParsedLine line;  // reused, as the warp run does
    // The reference starts from a fresh record each time while line carries over, so a value left
    // from the text before would show as a difference.
    const auto check = [&line](const std::string& text) {
        ParseGCodeLine(text, line);
        SCOPED_TRACE(text);
        ExpectIdentical(line, ReferenceParse(text));
    };
    for (const std::string& source : RealProgramLines()) {
        check(source);
        // Stops at the first line that differs; the expectations inside check do not end the test
        // by themselves, and one fault could otherwise be reported for hundreds of thousands of
        // lines.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    // The fixed seed gives the same texts on every run with the same standard library, so a
    // failure can be repeated. The distributions may differ between libraries.
    std::mt19937 random(17);
    for (int k = 0; k < 200000; ++k) {
        check(RandomLineText(random));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace velmora
