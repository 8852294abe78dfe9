#pragma once
// GraphmlDocument: the one GraphML document that the graphs of a run's statements go into, one
// <graph> per statement. Its head is written with the first graph, each <key> declaration just
// before the first graph that uses it, and its end by finish(). A graphml writer given no
// document writes a whole document of its own around its graph.
//
// Keys: for nodes "label", "id" (attr.type long for integer ids, string for text ids: two keys
// of the same name) and "id_only" (boolean, true for a node known only as the end of an edge);
// for edges "label" and "rank" (long); per property name one string key for nodes and one for
// edges, named as the property.
//
// GraphML wants every <key> before the first <graph>; a later statement's property names can
// only be declared before its own graph, after the graphs before it. Readers that take keys
// wherever they stand (NetworkX, as the end-to-end tests check) read such a document.

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace zembrova::output {

class GraphmlDocument {
 public:
  // Appends the document's head to `out` unless written before, and numbers the next graph
  // (from 1).
  std::size_t begin_graph(std::string& out);
  // The key id of the property named `name` of nodes (vertex) or edges; its declaration is
  // appended to `keys` the first time.
  const std::string& property_key(bool vertex, std::string_view name, std::string& keys);
  // Writes the end of the document to `stream` if its head was written, and flushes it.
  std::error_code finish(std::FILE* stream);
  // The end of the document, for a writer that ends its own.
  static constexpr std::string_view kEnd = "</graphml>\n";

 private:
  bool begun_ = false;
  bool ended_ = false;
  std::size_t graphs_ = 0;
  std::unordered_map<std::string, std::string> node_keys_;  // property name to key id
  std::unordered_map<std::string, std::string> edge_keys_;
};

// Appends the text escaped for XML 1.0 element content and attribute values: '&', '<', '>' and
// '"' as entity references; carriage return, tab and line feed as character references (kept
// through attribute value normalisation), DEL and C1 too (XML holds them; a terminal showing
// the file would obey them raw); the characters XML 1.0 cannot hold (C0 but those three,
// U+FFFE, U+FFFF) in their visible forms ("\x01", "\uFFFE"); ill-formed UTF-8 as U+FFFD.
void append_xml_text(std::string& out, std::string_view text);

}  // namespace zembrova::output
