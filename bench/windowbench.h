#pragma once

#include "errors.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

// The frame of a benchmark that times a window: a headless application
// (unless a platform is named), run with the arguments after the program's
// name; an exception is printed and ends it with status 1.
template <typename F>
int RunWindowBench(int argc, char *argv[], F &&run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    try {
        run(app.arguments().mid(1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(ExceptionText(e)));
        return 1;
    }
    return 0;
}
