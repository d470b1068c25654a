#include "Workloads.h"

namespace wexobench
{

std::vector<Workload>& workloads()
{
    static std::vector<Workload> all;
    return all;
}

} // namespace wexobench
