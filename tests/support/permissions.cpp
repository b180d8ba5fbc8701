/*
 * Removes the capabilities that override file permissions from the calling thread's effective set,
 * using raw capget and capset calls, and restores the saved set on destruction. On other platforms
 * both the constructor and the destructor do nothing.
 */
#include "permissions.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned Overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool capabilities(bool set, __user_cap_data_struct (&data)[2])
{
    // Version 3 fills two data words; a pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

TPermissionsHold::TPermissionsHold()
{
    __user_cap_data_struct data[2] = {};
    // Either the query failed or there is nothing to drop; m_dropped then stays false and the
    // destructor restores nothing.
    if (!capabilities(false, data) || !(data[0].effective & Overrides))
        return;
    m_effective = data[0].effective;
    data[0].effective &= ~Overrides;
    m_dropped = capabilities(true, data);
}

TPermissionsHold::~TPermissionsHold()
{
    __user_cap_data_struct data[2] = {};
    if (!m_dropped || !capabilities(false, data))
        return;
    data[0].effective = m_effective;
    capabilities(true, data);
}
#else
TPermissionsHold::TPermissionsHold() = default;
TPermissionsHold::~TPermissionsHold() = default;
#endif
