#pragma once

#include "overview.h"

#include <QWidget>

// The submission overview's chart: how many sites a program had been
// submitted to (grey) and published on (red) by the end of each week,
// drawn as steps with a legend above and the first and last week below.
// Its own drawing, so that it needs no chart library.
class TStatusChart final : public QWidget
{
    Q_OBJECT

public:
    static const QColor SubmittedColor;
    static const QColor PublishedColor;

    explicit TStatusChart(QWidget *parent = nullptr);

    void setSeries(const QList<TWeekPoint> &weeks);
    const QList<TWeekPoint> &series() const { return m_weeks; }
    // The legend's texts, in the chosen language.
    void setLegend(const QString &submitted, const QString &published);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TWeekPoint> m_weeks;
    QString m_submitted;
    QString m_published;
};
