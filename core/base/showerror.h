#pragma once

#include <QString>
#include <exception>

class QObject;

// The application's title: the caption of its standard boxes.
QString ApplicationTitle();

// The application's standard error box: the error's own text, over the
// window that parent belongs to.
void ShowException(const std::exception &e, QObject *parent = nullptr);
// A plain box with the text and an OK button, untranslated.
void ShowMessage(const QString &text, QObject *parent = nullptr);

// A save at the program's end (the settings, the window places) that failed:
// shown in the standard error box, or, while the program is ending because of
// a signal (nobody may be there to answer a box), printed on standard error.
// Either way ExitFailed() is true from then on, and the program does not end
// with status 0.
void ShowExitFailure(const std::exception &e, QObject *parent = nullptr);
bool ExitFailed();
// Marks the program's end as caused by a signal.
void SetEndingBySignal();
// A new run: no failure, not ending by a signal.
void ResetExitState();
