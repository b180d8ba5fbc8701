// A host program for the Win32 tests under wine, which cannot make links:
// exchange FOLDER LINK TARGET makes the link LINK to TARGET, then keeps
// exchanging FOLDER and LINK (names relative to its working folder), as
// anyone who may write into an installation can. It ends when a file "stop"
// appears in its working folder, which it then removes, or after a minute.
#include <chrono>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4 || ::symlink(argv[3], argv[2]) != 0)
        return 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    struct stat info = {};
    while (::stat("stop", &info) != 0 && std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 100; ++i)
            ::syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
    }
    ::unlink("stop");
    return 0;
}
