/*
 * Writes gathered text until a write fails, then drops the rest; finish reports that error, clears
 * it and skips the flush.
 */
#include "output/text_sink.h"

#include <utility>

#include "text/output.h"

namespace zembrova::output {

void TextSink::write_gathered() {
  if (!text_.empty() && !failed_) failed_ = text::write_to(stream_, text_);
  text_.clear();
}

std::error_code TextSink::finish() {
  if (stream_ == nullptr) return {};
  write_gathered();
  if (std::error_code failed = std::exchange(failed_, {})) return failed;
  return text::flush(stream_);
}

}  // namespace zembrova::output
