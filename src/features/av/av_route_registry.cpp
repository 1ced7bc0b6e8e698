/*
 * Keeps, per area name, the paths its lists and forms may use, and answers lookups against them.
 * Features fill it through the register functions; readTarget and deleteTarget then turn a factory
 * path into the av path and the name of its right, while the form checks only say whether an av
 * path is listed. An unregistered area matches nothing. Targets are returned as copies, so they
 * stay valid if the area is registered again.
 */
#include "features/av/av_route_registry.h"

#include <QtCore/QHash>

namespace {

struct Area
{
    AvPathMap reads;
    QList<AvDeleteRoute> deletes;
    AvFormPaths forms;
};

QHash<QString, Area> &areas()
{
    // Created on first use, so an area can be registered during static initialisation whatever
    // order the source files start in.
    static QHash<QString, Area> registered;
    return registered;
}

// The pointer leads into the hash and may be invalidated by a later registration, so it must not
// be kept beyond one lookup.
const Area *areaOf(const QString &name)
{
    const auto it = areas().constFind(name);
    return it == areas().cend() ? nullptr : &*it;
}

// match searches anywhere in the path, so a pattern has to carry its own ^ and $ to cover the
// whole of it.
bool matchesAny(const QList<QRegularExpression> &patterns, const QString &path)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(path).hasMatch()) {
            return true;
        }
    }
    return false;
}

} // namespace

// operator[] creates the area if needed, and only this part is replaced; its deletes and forms
// stay. Any one of the three register functions therefore makes isRegistered true.
void AvRouteRegistry::registerPaths(const QString &area, AvPathMap map)
{
    areas()[area].reads = std::move(map);
}

void AvRouteRegistry::registerDeleteRights(const QString &area, QList<AvDeleteRoute> routes)
{
    areas()[area].deletes = std::move(routes);
}

void AvRouteRegistry::registerFormPaths(const QString &area, AvFormPaths paths)
{
    areas()[area].forms = std::move(paths);
}

bool AvRouteRegistry::isRegistered(const QString &area)
{
    return areaOf(area) != nullptr;
}

bool AvRouteRegistry::isIdList(const QString &text)
{
    static const QRegularExpression ids(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    return ids.match(text).hasMatch();
}

bool AvRouteRegistry::isId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[0-9]+$"));
    return id.match(text).hasMatch();
}

std::optional<QString> AvRouteRegistry::idsAfter(const QString &path, const QString &prefix)
{
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    const QString rest = path.mid(prefix.size());
    if (!isIdList(rest)) {
        return std::nullopt;
    }
    return rest;
}

std::optional<QString> AvRouteRegistry::readPath(const QString &area, const QString &path)
{
    if (const std::optional<ReadTarget> target = readTarget(area, path)) {
        return target->path;
    }
    return std::nullopt;
}

// The first match wins, in the order exact, id lists, single ids, patterns. With idPrefixes
// mapping /erp/project/ to /av/project/, the path /erp/project/7,9 is sent as /av/project/7,9, and
// its right is looked up under "/erp/project/", not under the full path.
std::optional<AvRouteRegistry::ReadTarget> AvRouteRegistry::readTarget(const QString &area,
                                                                       const QString &path)
{
    const Area *entry = areaOf(area);
    if (!entry) {
        return std::nullopt;
    }
    const AvPathMap &reads = entry->reads;
    const auto target = [&reads](const QString &key, QString sent) {
        return ReadTarget{std::move(sent), reads.rights.value(key)};
    };
    for (const auto &[requested, sent] : reads.exact) {
        if (path == requested) {
            return target(requested, sent);
        }
    }
    for (const auto &[prefix, replacement] : reads.idPrefixes) {
        if (const std::optional<QString> ids = idsAfter(path, prefix)) {
            return target(prefix, replacement + *ids);
        }
    }
    // Unlike the id lists above, "7,9" is not accepted here.
    for (const auto &[prefix, replacement] : reads.singleIdPrefixes) {
        if (path.startsWith(prefix) && isId(path.mid(prefix.size()))) {
            return target(prefix, replacement + path.mid(prefix.size()));
        }
    }
    // The right is keyed by the pattern's own text, so the rights entry has to repeat it exactly.
    for (const QRegularExpression &pattern : reads.unchanged) {
        if (pattern.match(path).hasMatch()) {
            return target(pattern.pattern(), path);
        }
    }
    return std::nullopt;
}

std::optional<AvRouteRegistry::DeleteTarget> AvRouteRegistry::deleteTarget(const QString &area,
                                                                           const QString &path)
{
    const Area *entry = areaOf(area);
    if (!entry) {
        return std::nullopt;
    }
    for (const AvDeleteRoute &route : entry->deletes) {
        if (const std::optional<QString> ids = idsAfter(path, route.prefix)) {
            return DeleteTarget{route.target + *ids, route.right};
        }
    }
    return std::nullopt;
}

bool AvRouteRegistry::isFormReadPath(const QString &area, const QString &path)
{
    const Area *entry = areaOf(area);
    return entry && (entry->forms.reads.contains(path) || matchesAny(entry->forms.readPatterns, path));
}

// Saves are compared whole; there are no patterns for them.
bool AvRouteRegistry::isFormSavePath(const QString &area, const QString &path)
{
    const Area *entry = areaOf(area);
    return entry && entry->forms.saves.contains(path);
}
