#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

// The published PAD rules: one regular expression per PAD element, which
// download sites' validators apply to every file they read. The program
// carries them as its own data (":/quorvane/pad-rules.tsv", one line per
// element: path, Perl-style expression, title, description). Everything here
// is keyed by the element's path ("XML_DIZ_INFO/Company_Info/Company_Name").

struct TPadRule
{
    QString path;
    QString title;
    QString description; // as published ("Text string 2-40 characters")
    QString expression; // as published (Perl-style)
    QRegularExpression pattern;
};

// The Perl-style expression of a rule as a QRegularExpression with the same
// meaning: "\Z" ends the text (no final line break allowed), "\xbc" and the
// like name Latin-1 code points, escaped punctuation stands for itself.
QRegularExpression PadRulePattern(const QString &perl);

// The rules of a rules file's text, in its order; comment lines ("#") and the
// Signature row, which is no value rule, are left out. Throws EPadError for a
// line without three tabs or with an expression that does not compile.
QList<TPadRule> ParsePadRules(const QString &text);

// The built-in rules.
const QList<TPadRule> &PadRules();

// The rule's description as a translated sentence ("2-30 characters, @,
// 2-63, '.', 2-20"); the published description when there is no sentence
// for it.
QString PadRuleMessage(const TPadRule &rule);

// One element of a PAD file whose value fails its rule. An element missing
// from the file counts as empty.
struct TPadFailure
{
    const TPadRule *rule;
    QString value;
};

// The text of each element of a PAD file by path (the first element of a
// path wins); the file's bytes are decoded as the PAD import decodes them.
// Throws EPadError, naming fileName, for bytes that are not well-formed XML.
QHash<QString, QString> PadElementValues(const QByteArray &bytes, const QString &fileName);

// Every rule the file's elements fail, in the rules' order.
QList<TPadFailure> CheckPadRules(const QHash<QString, QString> &elements);

// The program record's field (as TConfig names it, e.g. "ContactEMail") that
// gives the element its value; empty for elements of no one field.
QString PadElementField(const QString &path);
