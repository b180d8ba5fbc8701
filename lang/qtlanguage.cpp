/*
 * Reads a language file's "Language" section for its display name and Qt locale, chooses the
 * locale the program formats with, and swaps Qt's own translation catalogues to match.
 * UseQtLanguage ties these together. It stores LanguageLocaleName in the shared state, sets
 * QLocale's default to FormattingLocale, removes the translators it installed before and installs
 * new ones. The state lives in a function-local static, so QtLanguageLocale reports whatever the
 * last UseQtLanguage call stored.
 */
#include "qtlanguage.h"

#include "include.h"
#include "inifile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

const QString kLanguage = QStringLiteral("Language");

// The shipped files, by name, and the locale each stands for.
const std::pair<QLatin1String, QLatin1String> kShipped[] = {
    {QLatin1String("Deutsch"), QLatin1String("de")},
    {QLatin1String("Francais"), QLatin1String("fr")},
    {QLatin1String("English"), QLatin1String("en")},
};

// A name that Qt knows as a locale: Qt turns an unknown one into "C".
bool isKnownLocale(const QString &name)
{
    return !name.isEmpty() && QLocale(name).language() != QLocale::C;
}

struct TQtLanguageState
{
    // QPointer turns a translator deleted elsewhere, such as with its parent application, into
    // null, so the loop in UseQtLanguage skips it rather than deleting it twice.
    QList<QPointer<QTranslator>> translators;
    QString locale;
};

TQtLanguageState &state()
{
    static TQtLanguageState s;
    return s;
}

} // namespace

QString LanguageDisplayName(const QString &languageFile)
{
    const QString name = TIniFile(languageFile).readString(kLanguage, QStringLiteral("Name"), QString());
    return name.isEmpty() ? FileNameNoExt(languageFile) : name;
}

QString LanguageLocaleName(const QString &languageFile)
{
    const QString given = TIniFile(languageFile).readString(kLanguage, QStringLiteral("Locale"), QString());
    if (isKnownLocale(given))
        return given;
    const QString name = FileNameNoExt(languageFile);
    // The match ignores case, so "deutsch.lng" also maps to "de".
    for (const auto &[file, locale] : kShipped) {
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return {};
}

QLocale FormattingLocale(const QString &localeName)
{
    const QLocale user = QLocale::system();
    if (!isKnownLocale(localeName))
        return user;
    const QLocale wanted(localeName);
    // "de" names no territory, "de_CH" or "de-CH" does.
    const bool territoryNamed = localeName.contains(u'_') || localeName.contains(u'-');
    // Keeping QLocale::system() keeps the user's own formats. Example: "de" on a de_CH system
    // returns the system locale, while "de_AT" on that system does not.
    if (wanted.language() == user.language() && (!territoryNamed || wanted.territory() == user.territory()))
        return user;
    if (!territoryNamed) {
        // Example: "en" on a de_DE system tries en_DE. The check rejects the result when Qt has
        // substituted another language or territory for the pair.
        const QLocale mixed(wanted.language(), user.territory());
        if (mixed.language() == wanted.language() && mixed.territory() == user.territory())
            return mixed;
    }
    return wanted;
}

void UseQtLanguage(const QString &languageFile)
{
    TQtLanguageState &s = state();
    s.locale = LanguageLocaleName(languageFile);
    QLocale::setDefault(FormattingLocale(s.locale));

    for (const QPointer<QTranslator> &t : std::as_const(s.translators)) {
        if (t) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    s.translators.clear();
    // The list is cleared before this return, so a language without a locale still drops the
    // previous Qt translations. Without an application instance nothing is installed.
    if (s.locale.isEmpty() || !QCoreApplication::instance())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        // Parented to the application, so translators still installed are freed with it.
        auto *t = new QTranslator(QCoreApplication::instance());
        // Looks for a file such as "qtbase_fr.qm" in Qt's translations folder. A missing file, or
        // a failed install, deletes the translator at once.
        if (t->load(QLocale(s.locale), catalogue, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(t))
            s.translators << t;
        else
            delete t;
    }
}

QString QtLanguageLocale()
{
    return state().locale;
}
