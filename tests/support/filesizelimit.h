#pragma once

#include <QtGlobal>

// While it lives, no file of the process may grow past `bytes`: a write
// beyond fails with EFBIG, as on a full disk (SIGXFSZ is ignored meanwhile).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(qint64 bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    quint64 m_old = 0;
    void (*m_oldHandler)(int) = nullptr;
};
