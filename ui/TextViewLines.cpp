/*
 * Moves program text between byte strings and a QPlainTextEdit, one text block per line. ViewLines
 * and SetViewLines are each other's inverse, and both go through Latin-1, where a byte and a
 * character correspond one to one. Line numbers count from 0, as the document's block numbers do,
 * so an index into the vector can be given to SelectViewLines as it is.
 */
#include "ui/TextViewLines.h"

#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/Latin1Text.h"

std::vector<std::string> ViewLines(const QPlainTextEdit& view) {
    std::vector<std::string> lines;
    const QTextDocument* document = view.document();
    // An empty document still has one block, which would otherwise come back as one empty line;
    // ViewLineCount makes the same exception.
    if (document->isEmpty()) {
        return lines;
    }
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    // Block by block rather than toPlainText, which would turn a no-break space into a blank.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.push_back(Latin1Bytes(block.text()));
    }
    return lines;
}

void SetViewLines(QPlainTextEdit& view, const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        // One more for the line break, so the text grows without reallocating.
        size += line.size() + 1;
    }
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between lines only: one after the last line would add an empty block, and the
        // view would count a line too many.
        if (i > 0) {
            text += QLatin1Char('\n');
        }
        text += QLatin1String(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    }
    view.setPlainText(text);
}

int ViewLineCount(const QPlainTextEdit& view) {
    const QTextDocument* document = view.document();
    return document->isEmpty() ? 0 : document->blockCount();
}

void SelectViewLines(QPlainTextEdit& view, int firstLine, int lastLine) {
    const QTextDocument* document = view.document();
    const QTextBlock first = document->findBlockByNumber(firstLine);
    if (!first.isValid()) {
        return;
    }
    const QTextBlock after = document->findBlockByNumber(lastLine + 1);
    QTextCursor cursor(view.document());
    if (after.isValid()) {
        cursor.setPosition(after.position());
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    // The anchor stays at the end set above while the cursor moves back to the start, which is
    // where ensureCursorVisible scrolls to.
    cursor.setPosition(first.position(), QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
}

void SetUpProgramView(QPlainTextEdit& view, const QString& initialText) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    view.setFont(font);
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    view.setPalette(palette);
    view.setPlainText(initialText);
}
