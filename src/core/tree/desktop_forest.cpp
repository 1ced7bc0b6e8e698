#include "core/tree/desktop_forest.h"

#include "core/errors.h"

#include <QtCore/QHash>

DesktopForest DesktopForest::of(const QStringList &ids, const QStringList &parentIds, const Texts &texts)
{
    DesktopForest forest;
    const qsizetype count = ids.size();
    QHash<QString, qsizetype> byId;
    byId.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        if (ids.at(index).isEmpty() || byId.contains(ids.at(index))) {
            throw FormatError(texts.identity);
        }
        byId.insert(ids.at(index), index);
    }
    forest.m_children.resize(count);
    for (qsizetype index = 0; index < count; ++index) {
        const auto parent = byId.constFind(parentIds.value(index));
        if (parent == byId.cend()) {
            forest.m_roots.append(index);
        } else {
            forest.m_children[*parent].append(index);
        }
    }
    // Depth first from the roots, a record before those under it; a stack of pending records keeps the
    // children in their order.
    forest.m_order.reserve(count);
    QList<std::pair<qsizetype, int>> pending;
    for (qsizetype at = forest.m_roots.size() - 1; at >= 0; --at) {
        pending.append({forest.m_roots.at(at), 0});
    }
    while (!pending.isEmpty()) {
        const std::pair<qsizetype, int> next = pending.takeLast();
        if (next.second >= maxDepth) {
            throw FormatError(texts.depth);
        }
        forest.m_order.append(next);
        const QList<qsizetype> &children = forest.m_children.at(next.first);
        for (qsizetype at = children.size() - 1; at >= 0; --at) {
            pending.append({children.at(at), next.second + 1});
        }
    }
    // Every record has one parent, so a record reached twice is impossible; one never reached hangs in
    // a circle.
    if (forest.m_order.size() != count) {
        throw FormatError(texts.cycle);
    }
    return forest;
}
