/*
 * Produces the parts of a GraphML document that lie around the nodes and edges, and the escaping
 * of the text inside them. begin_graph and property_key append to the caller's string, while
 * finish writes straight to a stream, so text gathered earlier must have been written out before
 * it is called. The flags, the graph count and the two key maps record what was already emitted,
 * so one object has to serve all graphs of a document.
 */
#include "output/graphml_document.h"

#include <fmt/format.h>

#include "text/control_chars.h"
#include "text/output.h"
#include "text/unicode.h"

namespace zembrova::output {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"\n"
    "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "    xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
    "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
    "  <key id=\"v_label\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"v_id\" for=\"node\" attr.name=\"id\" attr.type=\"long\"/>\n"
    "  <key id=\"v_text_id\" for=\"node\" attr.name=\"id\" attr.type=\"string\"/>\n"
    "  <key id=\"v_id_only\" for=\"node\" attr.name=\"id_only\" attr.type=\"boolean\">"
    "<default>false</default></key>\n"
    "  <key id=\"e_label\" for=\"edge\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"e_rank\" for=\"edge\" attr.name=\"rank\" attr.type=\"long\"/>\n";

void escape(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\t':
        out += "&#9;";
        continue;
      case '\n':
        out += "&#10;";
        continue;
      case '\r':
        out += "&#13;";
        continue;
      default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    // Tab, line feed and carriage return have left through the switch, so only the control
    // characters that XML 1.0 cannot hold get here.
    if (byte < 0x20) {
      text::append_visible(out, text.substr(i, 1));
    } else if (byte == 0x7f) {
      out += "&#127;";
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // C1: XML holds it, a terminal would obey it; a reference keeps it and is safe to show.
      fmt::format_to(std::back_inserter(out), "&#{};", static_cast<unsigned char>(text[i + 1]));
      // For U+0080 to U+009F the second UTF-8 byte equals the code point, so C2 85 becomes
      // reference 133. Stepping over that byte keeps it from being copied alone as ill-formed
      // UTF-8.
      ++i;
    } else if (byte == 0xef && i + 2 < text.size() && text[i + 1] == '\xbf' &&
               (text[i + 2] == '\xbe' || text[i + 2] == '\xbf')) {
      out += text[i + 2] == '\xbe' ? "\\uFFFE" : "\\uFFFF";
      i += 2;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::size_t GraphmlDocument::begin_graph(std::string& out) {
  if (!begun_) {
    begun_ = true;
    out += kHead;
  }
  return ++graphs_;
}

const std::string& GraphmlDocument::property_key(bool vertex, std::string_view name,
                                                 std::string& keys) {
  auto& known = vertex ? node_keys_ : edge_keys_;
  // A new name enters with an empty id, and the map's size already counts it: the first node
  // property gets v_p1, the second v_p2, and the first edge property e_p1.
  const auto [found, added] = known.try_emplace(std::string(name));
  if (added) {
    found->second = fmt::format("{}_p{}", vertex ? 'v' : 'e', known.size());
    fmt::format_to(std::back_inserter(keys), "  <key id=\"{}\" for=\"{}\" attr.name=\"",
                   found->second, vertex ? "node" : "edge");
    append_xml_text(keys, name);
    keys += "\" attr.type=\"string\"/>\n";
  }
  // The reference stays valid while further names are added, since unordered_map does not move its
  // elements when it rehashes.
  return found->second;
}

std::error_code GraphmlDocument::finish(std::FILE* stream) {
  if (!begun_ || ended_) return {};
  // Set before the write, so a second call after a failure returns an empty code and writes
  // nothing.
  ended_ = true;
  if (std::error_code failed = text::write_to(stream, kEnd)) return failed;
  return text::flush(stream);
}

void append_xml_text(std::string& out, std::string_view text) {
  // escape matches multi-byte sequences and copies other bytes unchanged, so it must be given
  // well-formed UTF-8; the replacement text is made only when needed.
  if (text::is_utf8(text)) {
    escape(out, text);
  } else {
    escape(out, text::lossy_utf8(text));
  }
}

}  // namespace zembrova::output
