#pragma once

#include "dialogs.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <functional>

// Dialogs for tests: records every call and answers from scripted queues.
// An unscripted question is answered No (choose: the second button), a file
// dialog or input box is cancelled. Installs itself while it lives.
class TScriptedDialogs final : public TDialogs
{
public:
    struct Call
    {
        QString kind; // "message", "question", "choose", "openFile", "saveFile", "inputText"
        QString title;
        QString text;
        Icon icon = Icon::None;
        QPointer<QObject> parent; // the window (or object) that opened the box
    };

    TScriptedDialogs();
    ~TScriptedDialogs() override;
    TScriptedDialogs(const TScriptedDialogs &) = delete;
    TScriptedDialogs &operator=(const TScriptedDialogs &) = delete;

    QList<Call> calls;
    QQueue<bool> questionAnswers; // question and choose
    QQueue<QString> fileAnswers;  // openFile and saveFile
    QQueue<std::optional<QString>> inputAnswers;
    // When set, a question runs it and then stays open, as a real box does,
    // until the program's loops are told to end (and counts as No).
    std::function<void()> whileAsking;

    // The calls of one kind, as "title|text" strings, for compact comparisons.
    QStringList texts(const QString &kind = QStringLiteral("message")) const;

    void message(const QString &title, const QString &text, Icon icon, QObject *parent = nullptr) override;
    bool question(const QString &title, const QString &text, QObject *parent = nullptr) override;
    bool choose(const QString &title, const QString &text, const QString &proceed, const QString &refuse,
                QObject *parent = nullptr) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter,
                     QObject *parent = nullptr) override;
    QString saveFile(const QString &title, const QString &fileName, const QString &filter,
                     QObject *parent = nullptr) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &value,
                                     QObject *parent = nullptr) override;

private:
    TDialogs *m_previous;
};
