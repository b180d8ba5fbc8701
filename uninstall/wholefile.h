#pragma once

#include <string>
#include <vector>

// Whole-file reading and writing. Both throw std::runtime_error naming the
// file and the reason.
std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &data);
#ifndef _WIN32
// As WriteWholeFile, but an existing file keeps its old contents when the
// write fails; where no new file can take its place (its folder may not be
// written), it is written in place. A link, a file with a second name or
// another user's file is never written.
void ReplaceWholeFile(const std::string &path, const std::string &data);
#endif

// Appends the character c to out in UTF-8.
void AppendUtf8(std::string &out, char32_t c);

// The lines of a text, ended by CR LF, LF or CR; a final line break starts no
// line of its own.
std::vector<std::string> SplitLines(const std::string &text);
