#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

// The shape of the trees that flat records make when each names its parent (departments, menus,
// workflow categories): which records are roots and which hang under each, in the records' order.
// Built and walked without recursion, so a service's deep or cyclic data cannot exhaust the stack.
class DesktopForest final
{
public:
    // The caller's format failures.
    struct Texts
    {
        // An empty id, or one given twice.
        QString identity;
        // A record that no root reaches (its parents run in a circle, or it is its own parent).
        QString cycle;
        // A tree deeper than `maxDepth` levels.
        QString depth;
    };
    static constexpr int maxDepth = 256;

    // Records `i` by `ids[i]` under `parentIds[i]`: a record whose parent id is no record's id (empty,
    // "0", or a record the list lacks) is a root. Throws FormatError with the texts.
    static DesktopForest of(const QStringList &ids, const QStringList &parentIds, const Texts &texts);

    qsizetype size() const { return m_children.size(); }
    const QList<qsizetype> &roots() const { return m_roots; }
    const QList<qsizetype> &childrenOf(qsizetype index) const { return m_children.at(index); }
    // Every record, depth first, each before the records under it, with its depth (roots at 0).
    const QList<std::pair<qsizetype, int>> &depthFirst() const { return m_order; }

    // The trees as nodes made bottom-up: `make(index, children)` gives the node of a record once the
    // nodes of the records under it are made; the roots' nodes in order.
    template <typename Node, typename Make>
    QList<Node> build(Make make) const
    {
        QList<std::optional<Node>> made(size());
        for (qsizetype at = m_order.size() - 1; at >= 0; --at) {
            const qsizetype index = m_order.at(at).first;
            QList<Node> children;
            children.reserve(m_children.at(index).size());
            for (const qsizetype child : m_children.at(index)) {
                children.append(std::move(*made[child]));
                made[child].reset();
            }
            made[index].emplace(make(index, std::move(children)));
        }
        QList<Node> roots;
        roots.reserve(m_roots.size());
        for (const qsizetype root : m_roots) {
            roots.append(std::move(*made[root]));
        }
        return roots;
    }

private:
    QList<qsizetype> m_roots;
    QList<QList<qsizetype>> m_children;
    QList<std::pair<qsizetype, int>> m_order;
};
