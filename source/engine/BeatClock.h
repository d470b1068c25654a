#pragma once

#include <cstdint>

namespace wexoarp
{

// `pos` plus `count` additions of `step` (positive), bit for bit what adding it one at a time
// gives, without the chain of additions: the beat position of a sample `count` samples on.
double advanceBeats (double pos, double step, int count);

} // namespace wexoarp
