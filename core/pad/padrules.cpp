/*
 * Loads the built-in PAD rules, turns their Perl-style expressions into QRegularExpressions and
 * checks a PAD file's values against them. PadElementValues flattens the XML into a path-to-text
 * map. CheckPadRules looks each rule's path up in that map and keeps the rules whose pattern
 * rejects the value. PadRuleMessage turns a failed rule's description into a translated sentence
 * through kSentences. The rule list is built once and kept for the program's life, so a
 * TPadFailure can hold a pointer to its rule.
 */
#include "padrules.h"

#include "fieldregistry.h"
#include "padfile.h"
#include "translatemsg.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The match is unanchored; any anchoring comes from the rule's expression itself.
bool accepts(const TPadRule &rule, const QString &value)
{
    return rule.pattern.match(value).hasMatch();
}

// The sentences for the published descriptions. The description's numbers
// fill %1, %2, ... in order; a sentence with one more placeholder gets the
// rule's own list (punctuation or file types) there.
struct TSentence
{
    const char *description; // matched against the whole description
    const char *sentence;
    enum Extra { None, Punctuation, Extensions } extra = None;
    bool characterSet = false; // only for an expression that lists the characters it allows
};

// PadRuleMessage takes the first entry that matches, so the character-set entry for "Text string
// N-M characters" comes before the general one, which catches the rest. Matching is anchored, so
// the plain URL entry never takes the https or extension descriptions.
const TSentence kSentences[] = {
    {R"(Decimal major and minor version numbers.*)", "a digit, '.' and digits (3.11)"},
    {R"(Single line \(no breaks, no HTML\) text string (\d+)-(\d+) characters)",
     "%1-%2 characters on one line, no '<' or tab"},
    {R"(Multiple lines \(no HTML\) text string (\d+)-(\d+) characters)", "%1-%2 characters, no '<'"},
    {R"(Text string (\d+)-(\d+) alphabetic)", "%1-%2 letters, spaces or %3", TSentence::Punctuation, true},
    {R"(Text string (\d+)-(\d+) characters)", "%1-%2 letters, digits, spaces or %3", TSentence::Punctuation, true},
    {R"(Text string (\d+)-(\d+) characters)", "%1-%2 characters, no '<' or tab"},
    {R"(Email address (\d+)-(\d+)@(\d+)-(\d+)\.(\d+)-(\d+) characters)", "%1-%2 characters, @, %3-%4, '.', %5-%6"},
    {R"(Numeric with punctuations \(allowed: .*\) (\d+)-(\d+) characters)",
     "an optional +, then %1-%2 digits, spaces or %3", TSentence::Punctuation},
    {R"(Alphanumeric with punctuations \(allowed: .*\) (\d+)-(\d+) characters)", "%1-%2 letters, digits or %3",
     TSentence::Punctuation},
    {R"(URL http:// \+ (\d+)-(\d+) characters)", "http:// and %1-%2 characters"},
    {R"(URL http:// \+ (\d+)-(\d+) characters \(https:// ok too\))", "http:// or https:// and %1-%2 characters"},
    {R"(URL http:// \+ (\d+)-(\d+) characters with extension.*)", "http:// and %1-%2 characters, ending in %3",
     TSentence::Extensions},
    {R"(URL ftp or http:// \+ (\d+)-(\d+) characters.*)", "http:// or ftp:// and %1-%2 characters, ending in %3",
     TSentence::Extensions},
    {R"((?:Numeric )?(\d) digits \(?(\d+)-(\d+)\)?)", "%1 digits, %2-%3"},
    {R"(Numeric (\d) digits)", "%1 digits"},
    {R"(Numeric with "\." as decimal separator)", "an amount with '.' before the cents (19.95)"},
    {R"((Operating system|Language) (ids|identifiers), must be selected from list.*)",
     "names from the PAD list, separated by commas"},
    {R"(.*must be selected from list)", "a value from the PAD list"},
    {R"(Numerical (\d+)-(\d+) digits)", "%1-%2 digits"},
    {R"(Y, y, N, or n)", "Y or N"},
};

// The punctuation a rule's character class allows, as "# * ( )".
QString allowedPunctuation(const TPadRule &rule)
{
    // Only the first bracketed class in the expression's text is used; an expression without one
    // gives an empty list.
    static const QRegularExpression classOf(uR"(\[([^\]]*)\])"_qs);
    const QString perl = rule.pattern.pattern();
    const QRegularExpressionMatch m = classOf.match(perl);
    if (!m.hasMatch())
        return {};
    // Each candidate is tested alone against that class, so the regex engine reads its ranges and
    // escapes. The result keeps the candidate string's order: a class allowing '*', '#' and '('
    // gives "# ( *".
    const QRegularExpression set(u"^["_qs + m.captured(1) + u"]$"_qs);
    QStringList out;
    for (QChar c : u"!\"#$%&'()*+,-./:;=>?@[\\]^_`{|}~"_qs)
        if (set.match(QString(c)).hasMatch())
            out << QString(c);
    return out.join(u' ');
}

// The file types a web address rule names, as ".gif, .jpg, .png".
QString extensions(const TPadRule &rule)
{
    // Finds the literal text \.(gif|jpg) in the expression; "gif|jpg" is split on '|' and joined
    // with ", ." to give ".gif, .jpg", and no such group gives an empty string.
    static const QRegularExpression list(uR"(\\\.\(([a-z|]+)\))"_qs);
    const QRegularExpressionMatch m = list.match(rule.pattern.pattern());
    return m.hasMatch() ? u"."_qs + m.captured(1).split(u'|').join(u", ."_qs) : QString();
}

} // namespace

QRegularExpression PadRulePattern(const QString &perl)
{
    // PCRE reads the rest as Perl does: "\xbc" is the code point U+00BC in a
    // Unicode subject, "\@" and "\/" stand for themselves. Perl's "\Z" would
    // also end the text before a final line break; the rules mean the end.
    QString pattern;
    pattern.reserve(perl.size());
    for (qsizetype i = 0; i < perl.size(); ++i) {
        // A backslash and its next character are copied as a pair, so in "\\Z" the Z follows an
        // escaped backslash and stays; only a true "\Z" becomes "\z". A final lone backslash is
        // copied unchanged.
        if (perl[i] == u'\\' && i + 1 < perl.size()) {
            pattern += perl[i];
            pattern += perl[i + 1] == u'Z' ? QChar(u'z') : perl[i + 1];
            ++i;
        } else {
            pattern += perl[i];
        }
    }
    return QRegularExpression(pattern);
}

QList<TPadRule> ParsePadRules(const QString &text)
{
    QList<TPadRule> out;
    int lineNo = 0;
    // lineNo counts blank and comment lines too, so error messages give the line's place in the
    // file.
    for (const QString &line : text.split(u'\n')) {
        ++lineNo;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // The line is split untrimmed: a carriage return left by CRLF text ends up in the fourth
        // field, which is trimmed.
        const QStringList parts = line.split(u'\t');
        auto bad = [&](const QString &why) {
            return EPadError(u"PAD rules, line %1: %2"_qs.arg(lineNo).arg(why));
        };
        if (parts.size() != 4)
            throw bad(u"not four fields separated by tabs"_qs);
        if (parts[0].endsWith(u"/Signature"_qs))
            continue;
        // File columns are path, expression, title, description; TPadRule stores them in a
        // different order.
        TPadRule rule{parts[0], parts[2], parts[3].trimmed(), parts[1], PadRulePattern(parts[1])};
        if (!rule.pattern.isValid())
            throw bad(rule.pattern.errorString());
        out.append(rule);
    }
    return out;
}

const QList<TPadRule> &PadRules()
{
    // Built on first use and never changed, which keeps TPadFailure's rule pointers valid. A
    // missing resource aborts through qFatal; a malformed one throws EPadError from the call that
    // builds the list.
    static const QList<TPadRule> rules = [] {
        QFile file(u":/quorvane/pad-rules.tsv"_qs);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The built-in PAD rules are missing");
        return ParsePadRules(QString::fromUtf8(file.readAll()));
    }();
    return rules;
}

QString PadRuleMessage(const TPadRule &rule)
{
    for (const TSentence &s : kSentences) {
        const QRegularExpression description(QRegularExpression::anchoredPattern(QString::fromLatin1(s.description)));
        const QRegularExpressionMatch m = description.match(rule.description);
        const QString perl = rule.pattern.pattern();
        // Character-set sentences apply only to an expression that starts with a positive class
        // "^[", not "^[^"; otherwise the search moves on.
        if (!m.hasMatch() || (s.characterSet && !(perl.startsWith(u"^["_qs) && !perl.startsWith(u"^[^"_qs))))
            continue;
        // The sentence is translated before it is filled, so translations keep their placeholders.
        // Each capture that starts with a digit fills the lowest remaining one: "Email address
        // 2-30@2-63.2-20 characters" gives "2-30 characters, @, 2-63, '.', 2-20".
        QString text = TranslateMsg(QString::fromLatin1(s.sentence));
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            if (!m.captured(i).isEmpty() && m.captured(i)[0].isDigit())
                text = text.arg(m.captured(i));
        if (s.extra == TSentence::Punctuation)
            text = text.arg(allowedPunctuation(rule));
        else if (s.extra == TSentence::Extensions)
            text = text.arg(extensions(rule));
        // A rule that also takes an empty value says so, unless its length
        // starts at 0.
        if (accepts(rule, QString()) && !rule.description.contains(QRegularExpression(u"\\b0-"_qs)))
            text = TranslateMsg(u"empty, or %1"_qs).arg(text);
        return text;
    }
    return rule.description;
}

QHash<QString, QString> PadElementValues(const QByteArray &bytes, const QString &fileName)
{
    // path and texts are parallel stacks with one entry per open element. Characters go only to
    // the innermost element, so a group's text is the whitespace between its children; text
    // outside every element is dropped.
    QXmlStreamReader xml(DecodePadText(bytes));
    QHash<QString, QString> out;
    QStringList path;
    QList<QString> texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            texts << QString();
        } else if (xml.isCharacters() && !texts.isEmpty()) {
            texts.last() += xml.text();
        } else if (xml.isEndElement()) {
            const QString key = path.join(u'/');
            // An element is stored when it ends, and only if its path is new, so the first of
            // several same-path elements keeps its text.
            if (!out.contains(key))
                out.insert(key, texts.last());
            path.removeLast();
            texts.removeLast();
        }
    }
    // An XML error ends the loop, since atEnd turns true; the partial map is discarded.
    if (xml.hasError())
        throw EPadError(TranslateMsg(u"%1 is not a well-formed XML file (line %2: %3)."_qs)
                            .arg(fileName, QString::number(xml.lineNumber()), xml.errorString()));
    return out;
}

QList<TPadFailure> CheckPadRules(const QHash<QString, QString> &elements)
{
    QList<TPadFailure> out;
    for (const TPadRule &rule : PadRules()) {
        // A missing path gives an empty string, so an absent element is judged as an empty one.
        const QString value = elements.value(rule.path);
        if (!accepts(rule, value))
            out.append({&rule, value});
    }
    return out;
}

QString PadElementField(const QString &path)
{
    // The first registry field whose PAD element list names the path wins; null entries are
    // skipped.
    for (const TField &f : FieldRegistry)
        for (const char *element : f.pad)
            if (element && path == QLatin1String(element))
                return QString::fromLatin1(f.name);
    return {};
}
