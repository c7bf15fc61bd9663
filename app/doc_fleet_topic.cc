#include "doc_fleet_topic.h"

#include "doc_data.h"

namespace tebin {

DocFleetTopic::DocFleetTopic(CDocData* data) : data_(data) {}
DocFleetTopic::~DocFleetTopic() = default;

}  // namespace tebin
