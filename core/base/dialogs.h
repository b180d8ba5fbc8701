#pragma once

#include <QString>
#include <optional>

class QObject;

// Every message box and dialog of the program goes through this interface.
// The windows install the real one (Qt dialogs); tests install one that
// records each call and gives scripted answers.
//
// parent is the window that opens the box (or an object inside it): the box
// belongs to that window and comes up above it. Without one the box belongs
// to the window the user is working in.
class TDialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~TDialogs();

    // A notice or failure box with an OK button only.
    virtual void message(const QString &title, const QString &text, Icon icon, QObject *parent = nullptr) = 0;
    // A question with Yes and No; true only for Yes.
    virtual bool question(const QString &title, const QString &text, QObject *parent = nullptr) = 0;
    // A question whose two buttons say what they do; true only for the first
    // (proceed), false for the second or when the box is closed.
    virtual bool choose(const QString &title, const QString &text, const QString &proceed,
                        const QString &refuse, QObject *parent = nullptr) = 0;
    // An open-file dialog; an empty result means cancelled. The filter is
    // "Name|pattern|Name|pattern".
    virtual QString openFile(const QString &title, const QString &folder, const QString &filter,
                             QObject *parent = nullptr) = 0;
    // A save-file dialog that starts at fileName (its folder and the name it
    // offers); an empty result means cancelled. A file that exists is only
    // chosen once the user agreed to replace it.
    virtual QString saveFile(const QString &title, const QString &fileName, const QString &filter,
                             QObject *parent = nullptr) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &label, const QString &value,
                                             QObject *parent = nullptr) = 0;
};

// The installed dialogs. Until a window layer installs its own, a fallback
// prints boxes on standard error and answers No / Cancel.
TDialogs &Dialogs();
// Installs d (not owned; nullptr restores the fallback). Returns the previous one.
TDialogs *SetDialogs(TDialogs *d);
