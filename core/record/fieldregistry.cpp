/*
 * Supplies the items of the registry's drop-downs and two lookups over its rows. Fixed lists are
 * plain literals. Release status, languages and category are parsed from the PAD rules'
 * expressions once, on the first call, and cached by element path. ProgramColumns is likewise
 * built once and returns pointers into the constexpr registry.
 */
#include "fieldregistry.h"

#include "padrules.h"

#include <QHash>
#include <algorithm>

QStringList LicenseItems()
{
    return {u"Time-limited trial"_qs, u"Feature-limited demo"_qs, u"Freeware"_qs, u"Nagware"_qs, u"Adware"_qs};
}

QStringList SystemItems()
{
    return {u"Windows 95/98/NT/2000"_qs, u"Windows 95/98"_qs, u"Windows NT/2000"_qs, u"DOS"_qs,
            u"DOS and Windows"_qs, u"MacIntosh"_qs, u"PalmOS"_qs, u"Linux"_qs};
}

QStringList InstallItems()
{
    return {u"None"_qs, u"Install"_qs, u"Install and Uninstall"_qs};
}

namespace {

// The alternatives of a rule that lists values: "^(A|B\/C)\Z" gives A and
// B/C; a rule of several values "^(A|B|,)+\Z" gives A and B.
QStringList listOfRule(QStringView rule)
{
    // The slice drops the two-character "^(" and "\Z": "^(A|B)\Z" leaves "A|B)" until the closing
    // parenthesis is chopped. A backslash keeps the next character literal, so an escaped bar
    // stays inside its item.
    if (!rule.startsWith(u"^(") || !rule.endsWith(u"\\Z"))
        return {};
    QStringView body = rule.sliced(2, rule.size() - 4);
    if (body.endsWith(u")+"))
        body.chop(2);
    else if (body.endsWith(u')'))
        body.chop(1);
    else
        return {};
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == u'\\' && i + 1 < body.size()) {
            item += body[++i];
        } else if (body[i] == u'|') {
            items << item;
            item.clear();
        } else {
            item += body[i];
        }
    }
    items << item;
    items.removeAll(u","_qs);
    return items;
}

} // namespace

QStringList PadListItems(const char *path)
{
    // A path with no rule, or whose expression is not a plain list, gives an empty list; when
    // several rules share a path, the last one inserted wins.
    static const QHash<QString, QStringList> lists = [] {
        QHash<QString, QStringList> out;
        for (const TPadRule &rule : PadRules())
            out.insert(rule.path, listOfRule(rule.expression));
        return out;
    }();
    return lists.value(QString::fromLatin1(path));
}

QStringList ReleaseStatusItems()
{
    return PadListItems("XML_DIZ_INFO/Program_Info/Program_Release_Status");
}

QStringList LanguageItems()
{
    return PadListItems("XML_DIZ_INFO/Program_Info/Program_Language");
}

QStringList CategoryItems()
{
    return PadListItems("XML_DIZ_INFO/Program_Info/Program_Category_Class");
}

const TField *FieldNamed(QStringView name)
{
    // Exact, case-sensitive match on the name; the first matching row wins.
    for (const TField &f : Fields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

const std::vector<const TField *> &ProgramColumns()
{
    static const std::vector<const TField *> columns = [] {
        std::vector<const TField *> out;
        for (const TField &f : Fields)
            if (f.column)
                out.push_back(&f);
        // The registry's columnAt values are distinct, so the order is fully fixed even though
        // std::sort is not stable.
        std::sort(out.begin(), out.end(), [](const TField *a, const TField *b) { return a->columnAt < b->columnAt; });
        return out;
    }();
    return columns;
}
