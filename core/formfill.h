#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TConfig;

// A fillable control of a web form, as the page describes it.
struct TFormControl
{
    // How a per-site mapping names the control: its name, else "#" and its
    // id; empty when it has neither.
    QString key;
    // What the page says about it, in the order they count: name, id,
    // autocomplete, placeholder, aria-label, the text of its label (or the
    // text just before it).
    QStringList texts;
    int maxLength = -1; // -1: none
    bool select = false;
    // A drop-down's options: value and shown text.
    QList<std::pair<QString, QString>> options;
};

// The value chosen for a control: the data selector's heading of its row
// and what the control is set to (for a drop-down, the option's value).
struct TFormChoice
{
    QString heading;
    QString value;
    bool isValid() const { return !heading.isEmpty(); }
};

// Names compare without regard to letter case, spaces and punctuation:
// "E-mail:", "e_mail" and "EMAIL" are all "email".
QString NormalizeFormName(const QString &text);

// The table of names a form gives each value of the record, read from the
// shipped data file (one line per value: "Heading: name, name, ...").
class TFormNames
{
public:
    // The shipped table.
    static const TFormNames &Shipped();
    // A table from text in the data file's format; a line without a colon
    // is skipped, as are comments ('#') and empty lines.
    static TFormNames fromText(const QString &text);

    // The heading a page's text names: an exact name first, else the longest
    // name of four or more characters that the text holds. Empty when none.
    QString exact(const QString &normalized) const;
    QString within(const QString &normalized) const;
    bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, QString> m_names; // normalised name -> heading
};

// The values a fill can use: heading -> value, for every row of the data
// selector that holds one.
QHash<QString, QString> FormValues(const TConfig &config);

// Chooses the value for a control: the site's stored mapping for its key
// first, then the names the page gives it. A description goes by the
// control's maxlength (or a number in its label): the longest description
// that fits. A name the table lists under "-" keeps the control empty. A drop-down gets a value only where an option equals it
// without regard to case. Invalid when nothing fits or the value is empty.
TFormChoice ChooseFormValue(const TFormControl &control, const TFormNames &names,
                            const QHash<QString, QString> &siteMap, const QHash<QString, QString> &values);

// The heading whose value the author put into a control (the first row that
// holds exactly this text, trimmed), or empty: how the per-site memory
// learns. `current` is the heading the control was filled from, kept when
// its value is the one put in.
QString HeadingOfValue(const QString &text, const QHash<QString, QString> &values, const QString &current = {});
