/*
 * Stands in for the program's dialogs while it lives: the constructor installs it through
 * SetDialogs and keeps whatever it replaced, and the destructor puts that back. Each dialog call
 * appends a Call record, folds its extra arguments into text joined by "|", and answers from the
 * matching queue, first in, first out.
 */
#include "scripteddialogs.h"

#include <QEventLoop>

TScriptedDialogs::TScriptedDialogs()
    : m_previous(SetDialogs(this))
{
}

TScriptedDialogs::~TScriptedDialogs()
{
    SetDialogs(m_previous);
}

QStringList TScriptedDialogs::texts(const QString &kind) const
{
    QStringList out;
    for (const Call &c : calls) {
        if (c.kind == kind)
            out << c.title + u'|' + c.text;
    }
    return out;
}

void TScriptedDialogs::message(const QString &title, const QString &text, Icon icon, QObject *parent)
{
    calls.append({QStringLiteral("message"), title, text, icon, parent});
}

bool TScriptedDialogs::question(const QString &title, const QString &text, QObject *parent)
{
    calls.append({QStringLiteral("question"), title, text, Icon::Question, parent});
    if (whileAsking) {
        // As a real box would, the question stays open in a loop of its own
        // until something ends that loop; then it counts as No.
        whileAsking();
        // This loop returns only when exit or quit reaches it, for example from something that
        // whileAsking scheduled.
        QEventLoop().exec();
        return false;
    }
    // An empty queue answers No and consumes nothing.
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

bool TScriptedDialogs::choose(const QString &title, const QString &text, const QString &proceed,
                              const QString &refuse, QObject *parent)
{
    // proceed and refuse are joined into the text as "text|proceed|refuse"; an unscripted choice
    // returns false, which stands for the refuse button.
    calls.append({QStringLiteral("choose"), title, text + u'|' + proceed + u'|' + refuse, Icon::Question, parent});
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

QString TScriptedDialogs::openFile(const QString &title, const QString &folder, const QString &filter,
                                   QObject *parent)
{
    calls.append({QStringLiteral("openFile"), title, folder + u'|' + filter, Icon::None, parent});
    // An empty string stands for a cancelled file dialog.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString TScriptedDialogs::saveFile(const QString &title, const QString &fileName, const QString &filter,
                                   QObject *parent)
{
    calls.append({QStringLiteral("saveFile"), title, fileName + u'|' + filter, Icon::None, parent});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

std::optional<QString> TScriptedDialogs::inputText(const QString &title, const QString &label,
                                                   const QString &value, QObject *parent)
{
    calls.append({QStringLiteral("inputText"), title, label + u'|' + value, Icon::None, parent});
    // An empty queue answers nullopt, which stands for a cancelled input box.
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}
