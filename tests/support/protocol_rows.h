#pragma once
// A result batch of the protocol form built from values, read through the same view as a
// response's: for what reads batches by their values (the completion learner).

#include <string>
#include <vector>

#include "common.pb.h"
#include "output/batch.h"
#include "protocol/result_view.h"

namespace zembrova::testing {

class ProtocolRows {
 public:
  ProtocolRows(const std::vector<std::string>& columns,
               const std::vector<std::vector<common::ValueMsg>>& rows) {
    common::DataSetMsg data;
    for (const std::string& column : columns) data.add_header(column);
    for (const auto& row : rows) {
      common::ArrayMsg* message = data.add_row();
      for (const common::ValueMsg& value : row) *message->add_value() = value;
    }
    bytes_ = data.SerializeAsString();
    view_.add(bytes_);
  }
  // The view points into the bytes.
  ProtocolRows(const ProtocolRows&) = delete;
  ProtocolRows& operator=(const ProtocolRows&) = delete;

  output::ProtocolBatch batch() const { return output::ProtocolBatch(view_); }

 private:
  std::string bytes_;
  protocol::DataSetView view_;
};

}  // namespace zembrova::testing
