// Output fields that never replace a file unasked.
//
// A step that writes into the file an output field names asks first when the
// file exists ("File X exists. Replace it?"), unless the user has just chosen
// that very name in a save dialog (which asked already). An output field can
// follow its input field: while the user has not typed or chosen a name of
// their own, it shows the name derived from the input.
#pragma once
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace vardex {

// The question's text for `file`.
QString ReplaceQuestionText(const QString& file);

// True when `file` does not exist or the user answers Yes to the question
// (a message box named "replaceFileBox", No by default).
bool AskReplaceIfExists(QWidget* parent, const QString& file);

// Records that the name the field holds now was chosen in a save dialog that
// asked before replacing it.
void MarkChosenInSaveDialog(QLineEdit* field);

// Asks before `file` (the field's name) is replaced, unless the field holds a
// name the user has just chosen in a save dialog; that choice counts once (a
// second run over the same file asks again).
bool MayReplaceOutput(QWidget* parent, QLineEdit* field, const QString& file);

// Lets `output` follow `input`: whenever the input changes and the output is
// empty or still holds the name derived last, it shows derive(input)
// (nothing for an empty input). Any other name is the user's own and stays.
void FollowInput(QLineEdit* input, QLineEdit* output, std::function<QString(const QString&)> derive);

// "<folder>/<base><suffix>" for an input file "<folder>/<base>.<ext>"
// (a folder gives "<parent>/<folder name><suffix>"); empty for an empty input.
QString DerivedFileName(const QString& input, const QString& suffix);

}  // namespace vardex
