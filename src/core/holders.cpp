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
    auto &list = releasers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)();
    }
}
