#include "doc_gis_topic.h"

#include "doc_data.h"

namespace tebin {

DocGisTopic::DocGisTopic(CDocData* data) : data_(data) {}
DocGisTopic::~DocGisTopic() = default;

}  // namespace tebin
