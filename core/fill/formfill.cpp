#include "formfill.h"

#include "config.h"
#include "datarows.h"
#include "errors.h"
#include "fieldregistry.h"
#include "filestamp.h"
#include "localeformat.h"
#include "translatemsg.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

const QString DescriptionGroup = QStringLiteral("Description");
const QString TrapWords = QStringLiteral("!trap");
const QString SearchWords = QStringLiteral("!search");
const QString SubscribeWords = QStringLiteral("!subscribe");

// The descriptions (by their data selector heading), longest first, with
// the length each is written for.
const QList<std::pair<QString, int>> &descriptions()
{
    static const QList<std::pair<QString, int>> list = [] {
        QList<std::pair<QString, int>> out;
        for (const TField &f : Fields)
            if (f.fillLength > 0)
                out.append({QString::fromLatin1(f.heading), f.fillLength});
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        return out;
    }();
    return list;
}

bool isDescription(const QString &heading)
{
    if (heading == DescriptionGroup)
        return true;
    for (const auto &[name, length] : descriptions()) {
        if (heading == name)
            return true;
    }
    return false;
}

QRegularExpression pattern(const QString &source)
{
    return QRegularExpression(source, QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::UseUnicodePropertiesOption);
}

// How many characters a control takes, by its maxlength and by what the
// page says about it.
struct TLimits
{
    int min = 0;
    int max = -1; // -1: no limit

    void atMost(int n) { max = max < 0 ? n : std::min(max, n); }
    bool any() const { return min > 0 || max >= 0; }
};

// The limits a label, placeholder or aria-label states, in English, German
// and French: "max. 80 chars", "up to 250 characters", "250 characters or
// less", "10 to 2000 characters", "at least 500 characters". A number
// without such words ("Description 45") states none; neither does one of
// another unit ("max 10 MB").
TLimits statedLimits(const TFormControl &control)
{
    enum Kind { Range, Min, Max };
    static const QString unit = QStringLiteral(
        "(?:characters?|chars?|zeichen|caract[eè]res?|car\\b\\.?|letters?|buchstaben|signes?)");
    static const QString number = QStringLiteral("(\\d{1,6})(?!\\d)");
    static const QString atMost = QStringLiteral(
        "(?<!\\p{L})(?:max(?:imum|imal|\\.)?|up\\s+to|no\\s+more\\s+than|not\\s+more\\s+than|at\\s+most|bis\\s+zu|"
        "h(?:ö|oe)chstens|nicht\\s+mehr\\s+als|jusqu['’]?\\s*[àa]|au\\s+plus|pas\\s+plus\\s+de)");
    static const QString atLeast =
        QStringLiteral("(?<!\\p{L})(?:at\\s+least|min(?:imum|imal|\\.)?|mindestens|wenigstens|au\\s+moins)");
    static const std::array<std::pair<QRegularExpression, Kind>, 7> rules = {{
        {pattern(number + QStringLiteral("\\s*(?:-|–|to|bis|à|a)\\s*") + number + QStringLiteral("\\s*") + unit),
         Range},
        {pattern(QStringLiteral("(?:between|zwischen|entre)\\s*") + number + QStringLiteral("\\s*(?:and|und|et)\\s*")
                 + number),
         Range},
        {pattern(atLeast + QStringLiteral("\\s*:?\\s*") + number + QStringLiteral("(?:\\s*") + unit
                 + QStringLiteral("|(?!\\s*\\p{L}))")),
         Min},
        {pattern(number + QStringLiteral("\\s*") + unit
                 + QStringLiteral("\\s*(?:min(?:imum)?\\b|or\\s+more|oder\\s+mehr|ou\\s+plus|au\\s+moins)")),
         Min},
        {pattern(atMost + QStringLiteral("\\s*:?\\s*") + number + QStringLiteral("(?:\\s*") + unit
                 + QStringLiteral("|(?!\\s*\\p{L}))")),
         Max},
        {pattern(number + QStringLiteral("\\s*") + unit
                 + QStringLiteral("\\s*(?:max|or\\s+(?:less|fewer)|oder\\s+weniger|h(?:ö|oe)chstens|ou\\s+moins)")),
         Max},
        {pattern(number + QStringLiteral("\\s*") + unit), Max},
    }};

    TLimits limits;
    if (control.maxLength >= 0)
        limits.max = control.maxLength;
    for (const int place : {TFormControl::Placeholder, TFormControl::AriaLabel, TFormControl::Label}) {
        QString text = control.texts.value(place);
        // Each wording counts once: what a rule read is not read again.
        for (const auto &[rule, kind] : rules) {
            for (const QRegularExpressionMatch &m : rule.globalMatch(text)) {
                const int first = m.captured(1).toInt();
                if (kind == Min)
                    limits.min = std::max(limits.min, first);
                else if (kind == Max)
                    limits.atMost(first);
                else {
                    limits.min = std::max(limits.min, first);
                    limits.atMost(m.captured(2).toInt());
                }
            }
            text.replace(rule, QStringLiteral(" "));
        }
    }
    return limits;
}

// A date format the page shows ("YYYY-MM-DD", "TT.MM.JJJJ", "jj/mm/aaaa"),
// as a QDate format; empty when it shows none.
QString statedDateFormat(const TFormControl &control)
{
    static const QRegularExpression shown = pattern(
        QStringLiteral("(?<!\\p{L})([yja]{4}|[mdtj]{2})([-./])([yja]{4}|[mdtj]{2})\\2([yja]{4}|[mdtj]{2})(?!\\p{L})"));
    for (const int place : {TFormControl::Placeholder, TFormControl::AriaLabel, TFormControl::Label}) {
        const QRegularExpressionMatch m = shown.match(control.texts.value(place));
        if (!m.hasMatch())
            continue;
        QStringList parts;
        for (const int part : {1, 3, 4}) {
            const QString token = m.captured(part).toLower();
            parts << (token.size() == 4 ? QStringLiteral("yyyy")
                                        : token == QLatin1String("mm") ? QStringLiteral("MM") : QStringLiteral("dd"));
        }
        // Each of year, month and day once.
        if (parts.removeDuplicates() == 0)
            return parts.join(m.captured(2));
    }
    return {};
}

bool isDateHeading(const QString &heading)
{
    return heading == QLatin1String("File date") || heading == QLatin1String("Expire date");
}

// A file size in the unit the page asks for, from the size in bytes; empty
// for a size that is not known or a unit not offered.
QString sizeFor(const TFormControl &control, const QString &heading, const QHash<QString, QString> &values)
{
    static const QRegularExpression kb =
        pattern(QStringLiteral("(?<!\\p{L})(?:kb|kib|ko|k|kbytes?|kilobytes?|kilo-?octets?)(?!\\p{L})"));
    static const QRegularExpression mb =
        pattern(QStringLiteral("(?<!\\p{L})(?:mb|mib|mo|mbytes?|megabytes?|m[eé]ga-?octets?)(?!\\p{L})"));
    static const QRegularExpression gb =
        pattern(QStringLiteral("(?<!\\p{L})(?:gb|gib|go|gbytes?|gigabytes?|giga-?octets?)(?!\\p{L})"));
    bool ok = false;
    const qlonglong bytes = values.value(QStringLiteral("File size")).toLongLong(&ok);
    // A size of 0 is one nobody entered.
    if (!ok || bytes <= 0)
        return {};
    const QString said = control.texts.join(u' ').replace(u'_', u' ');
    if (said.contains(gb))
        return {};
    if (said.contains(mb)) {
        // Two decimals at most, without trailing zeros: "1.5".
        const double megabytes = std::round(double(bytes) / 10485.76) / 100.0;
        return megabytes > 0 ? QString::number(megabytes, 'g', 15) : QString();
    }
    if (heading == QLatin1String("File size KB") || said.contains(kb))
        return FileSizeKB(QString::number(bytes));
    return QString::number(bytes);
}

// The contact's first name (the first word) or last name (the rest); empty
// when the contact is a single word.
QString namePart(const QString &heading, const QHash<QString, QString> &values)
{
    const QStringList words = values.value(QStringLiteral("Contact")).simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    return heading == QLatin1String("First name") ? words.first() : words.mid(1).join(u' ');
}

// A drop-down takes the value only as one of its options, and never one
// without a value or a shown text.
std::optional<QString> asOption(const TFormControl &control, const QString &value)
{
    for (const auto &[option, text] : control.options) {
        if (option.trimmed().isEmpty() || text.trimmed().isEmpty())
            continue;
        if (option.compare(value, Qt::CaseInsensitive) == 0 || text.trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return option;
    }
    return std::nullopt;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// The value as the control takes it, or why it cannot take it.
TFormChoice shape(const TFormControl &control, const TLimits &limits, const QString &heading, QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (control.type != QLatin1String("textarea")) {
        QStringList lines;
        for (const QString &line : value.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        value = lines.join(QStringLiteral(", "));
    }
    if (value.trimmed().isEmpty())
        return {heading, {}, TFormOutcome::Empty};
    if (control.isSelect()) {
        const std::optional<QString> option = asOption(control, value);
        return option ? TFormChoice{heading, *option, TFormOutcome::Fill} : TFormChoice{heading, {}, TFormOutcome::Empty};
    }
    if (limits.max >= 0 && value.size() > limits.max)
        return {heading, {}, TFormOutcome::TooLong};
    if (value.size() < limits.min)
        return {heading, {}, TFormOutcome::Empty};
    if (control.type == QLatin1String("number") && !isNumber(value))
        return {heading, {}, TFormOutcome::Empty};
    return {heading, value, TFormOutcome::Fill};
}

// The longest description that fits the control's limits. One written for
// more characters than the control allows is not taken even when it is
// shorter.
TFormChoice chooseDescription(const TFormControl &control, const TLimits &limits, const QString &heading,
                              const QHash<QString, QString> &values)
{
    if (!limits.any() && heading != DescriptionGroup)
        return shape(control, limits, heading, values.value(heading));
    TFormOutcome why = TFormOutcome::Empty;
    for (const auto &[row, length] : descriptions()) {
        const QString value = values.value(row);
        if (value.isEmpty())
            continue;
        if (limits.max >= 0 && length > limits.max) {
            why = TFormOutcome::TooLong;
            continue;
        }
        const TFormChoice choice = shape(control, limits, row, value);
        if (choice.isValid())
            return choice;
        if (choice.outcome == TFormOutcome::TooLong)
            why = TFormOutcome::TooLong;
    }
    return {heading, {}, why};
}

TFormChoice valueFor(const TFormControl &control, const QString &heading, const QHash<QString, QString> &values)
{
    const TLimits limits = statedLimits(control);
    const bool dateBox = control.type == QLatin1String("date");
    if (isDateHeading(heading)) {
        const QString value = values.value(heading);
        const QString format = dateBox ? QStringLiteral("yyyy-MM-dd") : statedDateFormat(control);
        if (format.isEmpty() || value.isEmpty())
            return shape(control, limits, heading, value);
        const QDate date = ParseShortDate(value);
        return shape(control, limits, heading, date.isValid() ? date.toString(format) : QString());
    }
    // A box for a date takes nothing else.
    if (dateBox)
        return {heading, {}, TFormOutcome::Empty};
    if (heading == QLatin1String("File size") || heading == QLatin1String("File size KB"))
        return shape(control, limits, heading, sizeFor(control, heading, values));
    if (heading == QLatin1String("First name") || heading == QLatin1String("Last name"))
        return shape(control, limits, QStringLiteral("Contact"), namePart(heading, values));
    if (isDescription(heading))
        return chooseDescription(control, limits, heading, values);
    return shape(control, limits, heading, values.value(heading));
}

// A search or newsletter box: part of the site, not of the submission.
bool isNotOurs(const TFormControl &control, const QStringList &own, const TFormNames &names)
{
    QStringList form;
    for (const QString &text : control.form)
        form << NormalizeFormName(text);
    QStringList buttons;
    for (const QString &text : control.buttons)
        buttons << NormalizeFormName(text);
    for (const QString &text : own + form + buttons) {
        if (names.says(SubscribeWords, text, TFormNames::Within))
            return true;
    }
    for (const QString &text : std::as_const(form)) {
        if (names.says(SearchWords, text, TFormNames::Within))
            return true;
    }
    // A placeholder that asks for a search ("Search software...", "Find
    // software, e.g. zip"), unless it is the name of a value ("Search
    // keywords").
    bool searchLike = false;
    for (const int place : {TFormControl::Placeholder, TFormControl::AriaLabel}) {
        const QString &text = own.at(place);
        const QString named = names.exact(text);
        if (names.says(SearchWords, text, TFormNames::Start) && (named.isEmpty() || named == SearchWords))
            return true;
        searchLike = searchLike || names.says(SearchWords, text, TFormNames::Within);
    }
    // A form of one box and a button to look something up.
    if (control.formFields == 1) {
        for (const QString &text : std::as_const(buttons)) {
            if (names.says(SearchWords, text, TFormNames::Within))
                return true;
        }
        return searchLike;
    }
    return false;
}

} // namespace

TFormControl TFormControl::fromMap(const QVariantMap &m)
{
    TFormControl c;
    for (const char *text : {"name", "id", "autocomplete", "placeholder", "ariaLabel", "label"})
        c.texts << m.value(QLatin1String(text)).toString();
    const QString &name = c.texts.at(Name);
    const QString &id = c.texts.at(Id);
    c.key = !name.isEmpty() ? name : !id.isEmpty() ? u'#' + id : QString();
    if (const QString type = m.value(QStringLiteral("type")).toString(); !type.isEmpty())
        c.type = type.toLower();
    c.maxLength = m.value(QStringLiteral("maxLength"), -1).toInt();
    for (const QVariant &option : m.value(QStringLiteral("options")).toList()) {
        const QVariantList pair = option.toList();
        c.options.append({pair.value(0).toString(), pair.value(1).toString()});
    }
    c.form = m.value(QStringLiteral("form")).toStringList();
    c.buttons = m.value(QStringLiteral("buttons")).toStringList();
    c.formFields = m.value(QStringLiteral("fields")).toInt();
    return c;
}

QString NormalizeFormName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c.toCaseFolded();
    }
    return name;
}

const TFormNames &TFormNames::Shipped()
{
    static const TFormNames names = [] {
        QFile file(QStringLiteral(":/quorvane/formnames.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("The table of form names is missing from the program."));
        return fromText(QString::fromUtf8(file.readAll()));
    }();
    return names;
}

TFormNames TFormNames::fromText(const QString &text)
{
    TFormNames table;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(u':');
        if (trimmed.startsWith(u'#') || colon <= 0)
            continue;
        const QString heading = trimmed.left(colon).trimmed();
        for (const QString &name : trimmed.mid(colon + 1).split(u',')) {
            const QString key = NormalizeFormName(name);
            // The first line that names it keeps it.
            if (!key.isEmpty() && !table.m_names.contains(key))
                table.m_names.insert(key, heading);
        }
    }
    return table;
}

QString TFormNames::exact(const QString &normalized) const
{
    return m_names.value(normalized);
}

QString TFormNames::within(const QString &normalized) const
{
    QString best;
    QString heading;
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        const QString &name = it.key();
        if (name.size() < 4 || name.size() < best.size() || !normalized.contains(name))
            continue;
        // Equal lengths: the smaller name, so that the choice never depends
        // on the hash's order.
        if (name.size() == best.size() && name > best)
            continue;
        best = name;
        heading = it.value();
    }
    return heading;
}

bool TFormNames::says(const QString &heading, const QString &normalized, Match how) const
{
    if (normalized.isEmpty())
        return false;
    if (m_names.value(normalized) == heading)
        return true;
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (it.value() != heading)
            continue;
        if (it.key().size() >= 4
            && (how == Start ? normalized.startsWith(it.key()) : normalized.contains(it.key())))
            return true;
    }
    return false;
}

QHash<QString, QString> FormValues(const TConfig &config)
{
    QHash<QString, QString> values;
    for (int row = 0; row < DataRowCount; ++row) {
        const QString value = DataRowValue(config, row);
        if (row != DataSeparatorRow && !value.isEmpty())
            values.insert(DataRowHeading(row), value);
    }
    return values;
}

TFormChoice ChooseFormValue(const TFormControl &control, const TFormNames &names,
                            const QHash<QString, QString> &siteMap, const QHash<QString, QString> &values)
{
    QStringList normalized;
    for (int place = 0; place < TFormControl::TextCount; ++place)
        normalized << NormalizeFormName(control.texts.value(place));
    // A control that says it must stay empty ("Leave this field empty",
    // "honeypot") is a trap for robots.
    for (const QString &text : std::as_const(normalized)) {
        if (names.says(TrapWords, text, TFormNames::Within))
            return {{}, {}, TFormOutcome::Trap};
    }
    if (isNotOurs(control, normalized, names))
        return {{}, {}, TFormOutcome::NotOurs};
    if (const QString mapped = siteMap.value(control.key); !control.key.isEmpty() && !mapped.isEmpty()) {
        if (mapped == FormLeaveEmpty)
            return {mapped, {}, TFormOutcome::Empty};
        // A mapped description is the one the author chose: it goes in
        // when it fits, and no other is tried.
        if (!isDescription(mapped))
            return valueFor(control, mapped, values);
        return shape(control, statedLimits(control), mapped, values.value(mapped));
    }
    // Exact names first, then names the texts hold. The first row named
    // decides: a name listed as "-" (a job title holds "title") keeps the
    // control empty, as does a row without a value.
    for (const auto find : {&TFormNames::exact, &TFormNames::within}) {
        for (const QString &text : std::as_const(normalized)) {
            const QString heading = (names.*find)(text);
            if (heading.isEmpty())
                continue;
            if (heading == FormLeaveEmpty)
                return {heading, {}, TFormOutcome::Empty};
            if (heading == TrapWords)
                return {{}, {}, TFormOutcome::Trap};
            if (heading.startsWith(u'!'))
                return {{}, {}, TFormOutcome::NotOurs};
            return valueFor(control, heading, values);
        }
    }
    return {};
}

QString HeadingOfValue(const QString &text, const QHash<QString, QString> &values, const QString &current)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return current.isEmpty() ? QString() : FormLeaveEmpty;
    if (!current.isEmpty() && values.value(current).trimmed() == wanted)
        return current;
    for (int row = 0; row < DataRowCount; ++row) {
        const QString heading = DataRowHeading(row);
        if (!heading.isEmpty() && values.value(heading).trimmed() == wanted)
            return heading;
    }
    return {};
}

QString FormFillStatus(int filled, int leftEmpty, int tooLong, int traps)
{
    if (tooLong > 0 && traps > 0)
        return TranslateMsg(QStringLiteral("Filled %1 fields; %2 left empty (%3 too long); %4 skipped as traps"))
            .arg(filled)
            .arg(leftEmpty)
            .arg(tooLong)
            .arg(traps);
    if (tooLong > 0)
        return TranslateMsg(QStringLiteral("Filled %1 fields; %2 left empty (%3 too long)"))
            .arg(filled)
            .arg(leftEmpty)
            .arg(tooLong);
    if (traps > 0)
        return TranslateMsg(QStringLiteral("Filled %1 fields; %2 left empty; %3 skipped as traps"))
            .arg(filled)
            .arg(leftEmpty)
            .arg(traps);
    return TranslateMsg(QStringLiteral("Filled %1 fields; %2 left empty")).arg(filled).arg(leftEmpty);
}
