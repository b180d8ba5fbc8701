#pragma once

#include <QString>
#include <exception>

class QObject;

// The application's title: the caption of its standard boxes.
QString ApplicationTitle();

// The application's standard error box: the error's own text, over the
// window that parent belongs to.
void ShowException(const std::exception &e, QObject *parent = nullptr);
// A plain box with the text and an OK button, untranslated.
void ShowMessage(const QString &text, QObject *parent = nullptr);
