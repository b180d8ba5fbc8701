#pragma once

#include "dialogs.h"

class QWidget;

// The program's dialogs: Qt's message boxes, file dialogs and input box,
// owned by the window that opened them and shown above the selectors. Their
// texts show as plain text: markup in a message is shown as typed.
class TQtDialogs final : public TDialogs
{
public:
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

    // "Zip files|*.zip|All|*.*;*" as Qt writes it: "Zip files (*.zip);;All (*.* *)".
    static QString qtFilter(const QString &filter);
};

// The window a box opened by parent belongs to: parent's window, else the
// modal box or the active window.
QWidget *DialogOwner(QObject *parent);

// For a dialog about to be shown modally: while a window that stays on top
// (a selector) is shown, the dialog stays on top too, so it does not open
// hidden under it; once shown it is raised and takes the focus. Returns
// whether such a window is shown.
bool PrepareModal(QWidget *dialog);
