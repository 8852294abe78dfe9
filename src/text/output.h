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

}  // namespace zembrova::text
