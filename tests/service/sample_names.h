#pragma once

#include <cstddef>
#include <string>

// The names the sample tenants' world goes by, so that every module of the demo and every sample
// record calls one project, customer and person alike. Index n is the tenant's n-th project (ids 1001
// or 2001 on, its client being customer n, its manager number n % 7), customer (profiles 5000 on) or
// peer branch (profiles 7000 on); past the end of a table the numbered placeholder stands.
namespace SampleNames {

std::string projectName(bool av, std::size_t index);
// The project managers, users 101 to 107 of each tenant.
std::string managerName(bool av, std::size_t index);
// A customer's registered name (the invoice title) and its short name.
std::string clientTitle(bool av, std::size_t index);
std::string clientShortName(bool av, std::size_t index);
// The customer as the tenant's projects name it: the factory projects by the registered name, the av
// projects by the short name.
std::string clientName(bool av, std::size_t index);
// The customer's contact person for its projects.
std::string clientPrincipal(bool av, std::size_t index);
// The av tenant's peer branches, registered and short.
std::string peerTitle(std::size_t index);
std::string peerShortName(std::size_t index);

} // namespace SampleNames
