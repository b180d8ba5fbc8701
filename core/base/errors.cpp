/*
 * message() returns the kept QString; ExceptionText uses it and falls back to what(), decoded from
 * the local 8-bit encoding.
 */
#include "errors.h"

TException::TException(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString ExceptionText(const std::exception &e)
{
    if (auto *t = dynamic_cast<const TException *>(&e))
        return t->message();
    return QString::fromLocal8Bit(e.what());
}
