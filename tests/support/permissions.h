#pragma once

// While it lives, file permissions hold for the calling thread even when the
// tests run as root, who may otherwise write into any folder: the
// capabilities that override them leave the thread's effective set, and come
// back after. Without them nothing changes.
class TPermissionsHold
{
public:
    TPermissionsHold();
    ~TPermissionsHold();
    TPermissionsHold(const TPermissionsHold &) = delete;
    TPermissionsHold &operator=(const TPermissionsHold &) = delete;

private:
    bool m_dropped = false;
    unsigned m_effective = 0;
};
