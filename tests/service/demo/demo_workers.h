#pragma once

#include <nlohmann/json.hpp>

#include <vector>

// The members of a tenant's worker roster as the worker module seeds them (every status), for the
// modules that pay the workers.
std::vector<nlohmann::ordered_json> demoWorkerMembers(bool av);
