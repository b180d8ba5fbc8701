#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QWebEnginePage;
struct TSite;

// Fill form and Fill login on the browser's page. The page side is one
// script (formfill.js) run in the program's own script world; the choice of
// values is made here, by ChooseFormValue. Nothing is ever submitted.
class TFormFiller final : public QObject
{
    Q_OBJECT

public:
    explicit TFormFiller(QWebEnginePage *page, QObject *parent = nullptr);

    // Fills the empty text boxes, text areas and drop-down lists of the
    // page's forms (frames of the same site included) from AppConfig, except
    // traps for robots and search, login and newsletter boxes, and from then
    // on learns which value the author puts into a control that was left
    // empty or was filled with another value, and which filled control the
    // author cleared.
    void fillForm();
    // Fills the user name and password of the page's login forms from the
    // site; the password only on a page of that site's host.
    void fillLogin(const TSite &site);
    // A console line of the page: the fill's reports of what the author put
    // into a control are taken (true), any other is left alone.
    bool takeConsoleMessage(const QString &message);

signals:
    // What a command did, for the status bar.
    void finished(const QString &status);
    // A mapping was stored for the host.
    void learned(const QString &host, const QString &control, const QString &heading);

private:
    void run(const QVariantMap &command, const std::function<void(const QVariant &)> &done);

    QWebEnginePage *m_page;
    // Starts the console lines that report corrections; the page's own
    // scripts cannot know it.
    QString m_token;
};

// The Fill form button's picture, 30 by 20 as the navigation bar's.
QIcon FillFormImage();
