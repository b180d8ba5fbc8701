#pragma once

#include <QString>
#include <functional>

class QComboBox;

// An editable program-name drop-down as the configuration window and the
// data selector use it. The user's choice loads a program: a name picked
// from the list, Enter, or typed text that equals a stored name (letter case
// ignored) other than the program shown. Anything else typed stays as it is
// typed and loads nothing. `shown` names the program whose values the window
// shows; `load` makes a name current.
void ConnectProgramBox(QComboBox *box, std::function<QString()> shown, std::function<void(const QString &)> load);

// Shows the current program's name, unless the box already says that in
// some letter case: then what the user typed stays, cursor and all.
void ShowProgramName(QComboBox *box, const QString &name);

// Refills the list with the names when they changed; the text in the edit
// part stays.
void SetProgramNames(QComboBox *box, const QStringList &names);
