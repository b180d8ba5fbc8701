/*
 * Provides a calendar-popup date field that can be blank. A blank field holds ZeroDate as its
 * minimum, which shows as a single space. Stepping, validation and the popup each treat the blank
 * state specially.
 */
#include "dateedit.h"

#include "config.h"
#include "localeformat.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QSignalBlocker>

TDateEdit::TDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat());
    setMinimumDate(ZeroDate);
    // The special text is a space rather than empty, because Qt shows no special text at all when
    // it is empty.
    setSpecialValueText(QStringLiteral(" "));
    setDate(ZeroDate);
    // A blank field opens its calendar on the current month, not on 1899.
    calendarWidget()->installEventFilter(this);
}

bool TDateEdit::isBlank() const
{
    return date() == minimumDate();
}

void TDateEdit::setValue(const QDate &date)
{
    // Invalid dates, and dates not after ZeroDate, make the field blank.
    setDate(date.isValid() && date > ZeroDate ? date : ZeroDate);
}

void TDateEdit::stepBy(int steps)
{
    // The first step from blank lands on today instead of a day near ZeroDate.
    if (isBlank()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

QValidator::State TDateEdit::validate(QString &input, int &pos) const
{
    // Clearing the text makes the field blank rather than invalid.
    if (input.trimmed().isEmpty()) {
        input = specialValueText();
        pos = 0;
        return QValidator::Acceptable;
    }
    return QDateEdit::validate(input, pos);
}

QAbstractSpinBox::StepEnabled TDateEdit::stepEnabled() const
{
    // At the minimum date the base would disable stepping down, so both directions are enabled
    // here.
    if (isBlank())
        return StepUpEnabled | StepDownEnabled;
    return QDateEdit::stepEnabled();
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    // Skips the date edit's own handling, so Tab leaves the field instead of moving between date
    // sections.
    return QWidget::focusNextPrevChild(next);
}

bool TDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && isBlank()) {
        // Only what the calendar offers: the field stays blank unless a day is picked.
        const QSignalBlocker quiet(calendarWidget());
        calendarWidget()->setSelectedDate(QDate::currentDate());
    }
    return QDateEdit::eventFilter(watched, event);
}
