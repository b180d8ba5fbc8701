/*
 * Draws two weekly counts as step lines. setSeries and setLegend store their data and call
 * update(), so paintEvent draws everything from the stored fields. paintEvent scales both series
 * to the largest count and reserves a left margin for the top label, a top line for the legend and
 * a bottom line for the first and last week's dates.
 */
#include "statuschart.h"

#include "localeformat.h"

#include <QPainter>
#include <QPainterPath>

const QColor TStatusChart::SubmittedColor = QColor(128, 128, 128);
const QColor TStatusChart::PublishedColor = QColor(208, 0, 0);

TStatusChart::TStatusChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TStatusChart::setSeries(const QList<TWeekPoint> &weeks)
{
    m_weeks = weeks;
    update();
}

void TStatusChart::setLegend(const QString &submitted, const QString &published)
{
    m_submitted = submitted;
    m_published = published;
    update();
}

QSize TStatusChart::sizeHint() const
{
    return {480, 160};
}

QSize TStatusChart::minimumSizeHint() const
{
    // With 4 lines plus 40 pixels the plot gets height minus 2 lines minus 18, that is 2 lines
    // plus 22, so paintEvent never stops at its 10-pixel size check.
    const int line = fontMetrics().height();
    return {200, 4 * line + 40};
}

void TStatusChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height();
    // Starts at 1 so that y() never divides by zero; an empty or all-zero series lies flat on the
    // bottom axis.
    int most = 1;
    for (const TWeekPoint &w : std::as_const(m_weeks))
        most = std::max({most, w.submitted, w.published});
    const QString top = QLocale().toString(most);
    const int left = fm.horizontalAdvance(top) + 10;
    // One text line plus 10 pixels is kept above for the legend, and one line plus 8 below for the
    // week dates.
    const QRect plot = rect().adjusted(left, line + 10, -10, -(line + 8));
    if (plot.width() < 10 || plot.height() < 10)
        return;

    // The legend: each text elided to its half of the width.
    const int half = width() / 2;
    const auto legend = [&](int x, const QColor &colour, const QString &text) {
        p.fillRect(QRect(x, 4 + (line - 10) / 2, 10, 10), colour);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(x + 14, 4, half - 24, line), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, half - 24));
    };
    legend(left, SubmittedColor, m_submitted);
    // The second entry starts at the middle, but at least one pixel right of the margin when the
    // margin is wider than half the widget.
    legend(std::max(left + 1, half), PublishedColor, m_published);

    p.setPen(palette().color(QPalette::Text));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawText(QRect(0, plot.top() - line / 2, left - 4, line), Qt::AlignRight | Qt::AlignVCenter, top);
    p.drawText(QRect(0, plot.bottom() - line / 2, left - 4, line), Qt::AlignRight | Qt::AlignVCenter,
               QLocale().toString(0));
    if (!m_weeks.isEmpty()) {
        const QRect below(plot.left(), plot.bottom() + 4, plot.width(), line);
        p.drawText(below, Qt::AlignLeft | Qt::AlignVCenter, FormatShortDate(m_weeks.first().week));
        if (m_weeks.size() > 1)
            p.drawText(below, Qt::AlignRight | Qt::AlignVCenter, FormatShortDate(m_weeks.last().week));
    }

    // Each week gets an equal slice of the width, e.g. width 400 and 4 weeks gives 100 pixels
    // each; the minimum of 1 avoids dividing by zero.
    const qsizetype n = std::max<qsizetype>(m_weeks.size(), 1);
    const auto x = [&](qsizetype i) { return plot.left() + double(plot.width()) * double(i) / double(n); };
    // Maps 0 to the bottom and most to the top: height 100, most 20 and value 5 gives bottom minus
    // 25.
    const auto y = [&](int v) { return plot.bottom() - double(plot.height()) * v / most; };
    p.setRenderHint(QPainter::Antialiasing);
    // One loop serves both series through a pointer to the TWeekPoint member it reads.
    for (const auto &[value, colour] : {std::pair{&TWeekPoint::submitted, SubmittedColor},
                                        std::pair{&TWeekPoint::published, PublishedColor}}) {
        // Starting at zero on the left edge makes the first step rise from the axis.
        QPainterPath path(QPointF(x(0), y(0)));
        for (qsizetype i = 0; i < m_weeks.size(); ++i) {
            const double v = y(m_weeks[i].*value);
            // Each week is drawn as a level segment from its own x to the next week's x; the
            // vertical jumps between weeks come from consecutive lineTo calls.
            path.lineTo(x(i), v);
            path.lineTo(x(i + 1), v);
        }
        p.setPen(QPen(colour, 2));
        p.drawPath(path);
    }
}
