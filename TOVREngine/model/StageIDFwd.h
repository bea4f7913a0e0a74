#pragma once

#include <cstddef>

namespace tovr {

// The stage id without its list of stages, for headers that only hold ids: adding a stage
// then rebuilds what uses the stages, not everything that passes one along.
enum class StageID;

size_t qHash(StageID id, size_t seed = 0);

} // namespace tovr
