#pragma once

#include "platform.h"

#include <functional>
#include <string>
#include <vector>

// Under wine on a Linux host, removal through the host's own calls. Wine
// carries out every Win32 change of a file (a delete on close, a rename) by
// the file's full host path, which it looks up again when the change is
// made: a folder on that path exchanged for a link in between leads the
// change outside. The host's calls relative to opened folders (openat,
// unlinkat) cannot be led there; wine passes them through unchanged.
namespace HostCalls {

/// True when the program runs under wine on a 64-bit Linux host, where
/// Remove works.
bool Available();

/// Says whether the file at a Windows path may be deleted now: false while
/// a program holds it open without sharing its deletion.
using TMayDelete = std::function<bool(const std::wstring &path)>;

/// Removes the entry parts (the names below folder, one per level, in any
/// letter case) as TWinPlatform::removeBelow does: a folder on the way that
/// is a link or another mount is not entered; with tree a folder goes with
/// everything in it, links removed as links and other mounts left.
TRemoval Remove(const std::wstring &folder, const std::vector<std::wstring> &parts, bool tree,
                const TMayDelete &mayDelete);

} // namespace HostCalls
