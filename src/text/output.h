#pragma once
// Writing to stdio streams with the reason of a failure kept: stdio only marks a stream whose
// write failed (ferror), and errno is overwritten by the next call that fails elsewhere.

#include <cstdio>
#include <string_view>
#include <system_error>

namespace zembrova::text {

// Writes all of bytes to stream (buffered as the stream is). Returns an empty code, or the error
// of the write that failed.
std::error_code write_to(std::FILE* stream, std::string_view bytes);

// Flushes stream. Returns an empty code, or the error of the write that failed.
std::error_code flush(std::FILE* stream);

// Writes all of bytes to the descriptor fd, again after an interrupted write. False, with errno
// set, when a write fails (or takes nothing). Only write() is called, so a signal handler may use
// it.
bool write_all(int fd, std::string_view bytes);

}  // namespace zembrova::text
