#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the web addresses the program asks the system to open while it
// lives, so that no browser starts.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public:
    TUrlCatcher();
    ~TUrlCatcher() override;
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);
};
