#pragma once

#include <QDateEdit>

// A date picker that can also hold no date: a record whose date is empty
// shows a blank field, and it stays without a date until the user picks one
// (from the calendar, which then opens on today, or by stepping, which
// starts at today); deleting the text makes it blank again. The blank
// state is the date ZeroDate, the program's "no date", kept as the minimum.
// Dates show in the user's short date format; date only.
class TDateEdit final : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);

    bool isBlank() const;
    // Blank for an invalid date or one not after ZeroDate. date() gives
    // ZeroDate when blank.
    void setValue(const QDate &date);

    void stepBy(int steps) override;
    // A field whose text the user deleted is blank, also after leaving it.
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;
    // Tab leaves the field, as in every other field; the arrow keys move
    // between day, month and year.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
