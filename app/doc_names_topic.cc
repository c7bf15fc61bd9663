#include "doc_names_topic.h"

#include "doc_data.h"

namespace tebin {

DocNamesTopic::DocNamesTopic(CDocData* data) : data_(data) {}
DocNamesTopic::~DocNamesTopic() = default;

}  // namespace tebin
