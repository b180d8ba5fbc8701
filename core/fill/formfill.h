#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

class TConfig;

// A fillable control of a web form, as the page describes it.
struct TFormControl
{
    // The places of what the page says about a control in `texts`.
    enum Text { Name, Id, AutoComplete, Placeholder, AriaLabel, Label, TextCount };

    // How a per-site mapping names the control: its name, else "#" and its
    // id; empty when it has neither.
    QString key;
    // What the page says about it, in the order they count (see Text): the
    // label is the text of its label, or the text just before it.
    QStringList texts;
    // "text", "textarea", "select", or the input's own type ("date",
    // "number", "email", ...).
    QString type = QStringLiteral("text");
    int maxLength = -1; // -1: none
    // A drop-down's options: value and shown text.
    QList<std::pair<QString, QString>> options;
    // Its form's action, name, id and class; what the form's buttons say;
    // how many text boxes the form holds (0: the control is in no form).
    QStringList form;
    QStringList buttons;
    int formFields = 0;

    bool isSelect() const { return type == QLatin1String("select"); }

    // The control from the page's description: "name", "id",
    // "autocomplete", "placeholder", "ariaLabel", "label", "type",
    // "maxLength", "options" (pairs), "form", "buttons" and "fields".
    static TFormControl fromMap(const QVariantMap &described);
};

// What becomes of a control.
enum class TFormOutcome {
    Fill,
    Empty,   // no value fits it, or the one it asks for is empty
    TooLong, // the value it asks for is longer than the control allows
    Trap,    // it must stay empty: a robot trap
    NotOurs, // a search or newsletter box (the page script leaves login boxes out)
};

// The value chosen for a control: the data selector's heading of its row
// (for a size or a name part, the row it is made from) and what the
// control is set to (for a drop-down, the option's value).
struct TFormChoice
{
    QString heading;
    QString value;
    TFormOutcome outcome = TFormOutcome::Empty;
    bool isValid() const { return outcome == TFormOutcome::Fill; }
};

// The heading a per-site mapping gives a control that must stay empty.
inline const QString FormLeaveEmpty = QStringLiteral("-");

// Names compare without regard to letter case, spaces and punctuation:
// "E-mail:", "e_mail" and "EMAIL" are all "email".
QString NormalizeFormName(const QString &text);

// The table of names a form gives each value of the record, read from the
// shipped data file (one line per value: "Heading: name, name, ...").
// Lines of headings that start with "!" list words that make a control no
// part of a submission: "!trap", "!search", "!subscribe".
class TFormNames
{
public:
    enum Match { Start, Within };

    // The shipped table.
    static const TFormNames &Shipped();
    // A table from text in the data file's format; a line without a colon
    // is skipped, as are comments ('#') and empty lines.
    static TFormNames fromText(const QString &text);

    // The heading a page's text names: an exact name first, else the longest
    // name of four or more characters that the text holds. Empty when none.
    QString exact(const QString &normalized) const;
    QString within(const QString &normalized) const;
    // Whether the text is a name listed under the heading, or starts with
    // or holds one of four or more characters.
    bool says(const QString &heading, const QString &normalized, Match how) const;
    bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, QString> m_names; // normalised name -> heading
};

// The values a fill can use: heading -> value, for every row of the data
// selector that holds one.
QHash<QString, QString> FormValues(const TConfig &config);

// Chooses the value for a control. Traps and other people's boxes (search,
// newsletter) stay empty whatever else is known; then the site's stored
// mapping for its key decides, then the names the page gives it. The first
// row named decides: when it is empty, so is the control. Every value is
// shaped for the control (lines joined in a one-line box, dates in the
// format shown, sizes in the unit asked for) and must fit its maxlength and
// the limits its label states; a description is the longest that fits. A
// drop-down gets a value only where an option with a value and a text
// equals it without regard to case.
TFormChoice ChooseFormValue(const TFormControl &control, const TFormNames &names,
                            const QHash<QString, QString> &siteMap, const QHash<QString, QString> &values);

// The heading whose value the author put into a control (the first row that
// holds exactly this text, trimmed), or empty: how the per-site memory
// learns. `current` is the heading the control was filled from, kept when
// its value is the one put in; a control so filled and then cleared gives
// FormLeaveEmpty.
QString HeadingOfValue(const QString &text, const QHash<QString, QString> &values, const QString &current = {});

// The status bar's account of a fill ("Filled 14 fields; 3 left empty (1
// too long); 2 skipped as traps"); the too long ones are among those left
// empty.
QString FormFillStatus(int filled, int leftEmpty, int tooLong, int traps);
