#include "wholefile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const char *what, const std::string &path)
{
    throw std::runtime_error(std::string(what) + " \"" + path + "\". " + std::strerror(errno));
}

#ifndef _WIN32
bool writeAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
#endif

} // namespace

std::string ReadWholeFile(const std::string &path)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("Cannot open file", path);
    std::string data;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        data.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        fail("Cannot read file", path);
    return data;
}

void WriteWholeFile(const std::string &path, const std::string &data)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        fail("Cannot create file", path);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out)
        fail("Cannot write file", path);
}

#ifndef _WIN32
void ReplaceWholeFile(const std::string &path, const std::string &data)
{
    // Only a plain file of this user is replaced, never one reached through
    // a link nor one with a second name (a hard link), whose other name
    // would change too.
    struct stat old = {};
    const bool existed = ::lstat(path.c_str(), &old) == 0;
    if (!existed && errno != ENOENT)
        fail("Cannot open file", path);
    if (existed && (!S_ISREG(old.st_mode) || old.st_nlink != 1 || old.st_uid != ::geteuid())) {
        errno = EPERM;
        fail("Not a plain file of this user:", path);
    }
    // A file that may not be written stays as it is, though its folder may
    // allow replacing it.
    errno = 0;
    if (existed && ::access(path.c_str(), W_OK) != 0)
        fail("Cannot create file", path);

    // The new contents go into a new file of a random name beside it, made
    // here and by no one else, which then takes its place: a write that
    // fails half-way leaves the old contents whole.
    std::string next = path + ".XXXXXX";
    const int fd = ::mkostemp(next.data(), O_CLOEXEC);
    if (fd < 0) {
        if (!existed)
            fail("Cannot create file", path);
        // Where no file can be made beside it (a folder that may not be
        // written), the file is written in place, as Windows does; the file
        // opened is the one checked above.
        const int same = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat now = {};
        if (same < 0 || ::fstat(same, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino
            || now.st_nlink != 1) {
            if (same >= 0)
                ::close(same);
            errno = EPERM;
            fail("Cannot write file", path);
        }
        const bool written = ::ftruncate(same, 0) == 0 && writeAll(same, data) && ::fsync(same) == 0;
        const int reason = errno;
        if (::close(same) != 0 || !written) {
            errno = written ? errno : reason;
            fail("Cannot write file", path);
        }
        return;
    }
    bool written = writeAll(fd, data) && ::fchmod(fd, existed ? old.st_mode & 07777 : 0644) == 0
                   && ::fsync(fd) == 0;
    int reason = errno;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(next.c_str(), path.c_str()) == 0)
        return;
    reason = errno ? errno : reason;
    ::unlink(next.c_str());
    errno = reason;
    fail("Cannot write file", path);
}
#endif

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}
