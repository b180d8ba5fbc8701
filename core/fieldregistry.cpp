/*
 * Defines the fixed choice lists and two lookups over the field table Fields: a linear search by
 * name and a column list built once on first use.
 */
#include "fieldregistry.h"

const QStringList LicenseItems = {u"Time-limited trial"_qs, u"Feature-limited demo"_qs, u"Freeware"_qs,
                                  u"Nagware"_qs, u"Adware"_qs};
const QStringList SystemItems = {u"Windows 95/98/NT/2000"_qs, u"Windows 95/98"_qs, u"Windows NT/2000"_qs,
                                 u"DOS"_qs, u"DOS and Windows"_qs, u"MacIntosh"_qs, u"PalmOS"_qs, u"Linux"_qs};
const QStringList InstallItems = {u"None"_qs, u"Install"_qs, u"Install and Uninstall"_qs};

const TField *FieldNamed(QStringView name)
{
    // Linear scan: the first field whose name matches exactly, case-sensitively, wins; an unknown
    // name gives nullptr.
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
        // std::sort is not stable, so fields sharing a columnAt may come out in any order.
        std::sort(out.begin(), out.end(), [](const TField *a, const TField *b) { return a->columnAt < b->columnAt; });
        return out;
    }();
    return columns;
}
