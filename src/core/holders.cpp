#include "core/holders.h"

#include <vector>

namespace {
std::vector<std::function<void()>> &releasers()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void Holders::addReleaser(std::function<void()> release)
{
    releasers().push_back(std::move(release));
}

void Holders::releaseAll()
{
    // Later registrations depend on earlier ones (coordinators on the registry): release in reverse.
    // A copy, so that a releaser registering another one cannot move the list under the walk.
    const std::vector<std::function<void()>> list = releasers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)();
    }
}
