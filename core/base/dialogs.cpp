/*
 * Every box goes through one TDialogs pointer. Dialogs() returns the installed one, or a static
 * console fallback when none is set, so callers always get a usable object. SetDialogs swaps the
 * pointer and returns the old one, so it can be put back.
 */
#include "dialogs.h"

#include <cstdio>

TDialogs::~TDialogs() = default;

namespace {

class TConsoleDialogs final : public TDialogs
{
public:
    void message(const QString &title, const QString &text, Icon, QObject * = nullptr) override
    {
        // Prints a single line, "title: text", on standard error; the icon and parent are ignored.
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool question(const QString &title, const QString &text, QObject * = nullptr) override
    {
        // Prints the question like a notice and always answers No.
        message(title, text, Icon::Question);
        return false;
    }
    bool choose(const QString &title, const QString &text, const QString &, const QString &,
                QObject * = nullptr) override
    {
        return question(title, text);
    }
    QString openFile(const QString &, const QString &, const QString &, QObject * = nullptr) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, QObject * = nullptr) override { return {}; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &, QObject * = nullptr) override
    {
        return std::nullopt;
    }
};

TConsoleDialogs g_console;
TDialogs *g_dialogs = nullptr;

} // namespace

TDialogs &Dialogs()
{
    return g_dialogs ? *g_dialogs : g_console;
}

TDialogs *SetDialogs(TDialogs *d)
{
    TDialogs *old = g_dialogs;
    g_dialogs = d;
    return old;
}
