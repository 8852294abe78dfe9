// render_image: Graphviz's dot lays the graph out and writes the image file.

#include "picture/picture.h"
#include "picture/program_run.h"

namespace zembrova::picture {

tl::expected<std::string, Failure> render_image(std::string_view dot, ImageKind kind,
                                                const RunLimits& limits) {
  const char* format = kind == ImageKind::kPng   ? "-Tpng"
                       : kind == ImageKind::kSvg ? "-Tsvg"
                                                 : "-Tpdf";
  return run_program(kDot, {format}, dot, limits);
}

}  // namespace zembrova::picture
