// How many threads of work the process can really run at once.
#pragma once

namespace engine {

// The processors this process may run on (its affinity, which a container, taskset or a
// cgroup's cpuset narrows), not every core the machine has; at least 1.
unsigned UsableCores();

}  // namespace engine
