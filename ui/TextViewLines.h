#pragma once
// A program text view's lines, byte for byte.
//
// Program text is 8-bit: every byte is one Latin-1 character in the view, so bytes go in and come
// out unchanged (no byte is turned into another, not even a no-break space into a blank). Line i of
// the view is text block i; an empty view has no lines. Lines never hold CR or LF.

#include <QString>
#include <string>
#include <vector>

class QPlainTextEdit;

std::vector<std::string> ViewLines(const QPlainTextEdit& view);
void SetViewLines(QPlainTextEdit& view, const std::vector<std::string>& lines);
int ViewLineCount(const QPlainTextEdit& view);

// Selects from the start of line firstLine to the start of line lastLine + 1 (or the end of the
// text when there is none), with the cursor at the start so that the first lines are in view.
void SelectViewLines(QPlainTextEdit& view, int firstLine, int lastLine);

// A fixed-pitch, unwrapped, editable view for program text that keeps showing its selection
// while another control has the focus.
void SetUpProgramView(QPlainTextEdit& view, const QString& initialText);
