/*
 * Keeps the ticked ids twice, as a set for lookup and as a list for their order, together with the
 * scope they belong to. The text built by scopeOf goes to follow, which drops the ticks when it
 * differs from the scope held. onPage and setPageTicks translate between one page's rows and the
 * whole set, and every change must keep set and list in step.
 */
#include "kit/list/desktop_list_kept_ticks.h"

#include "kit/list/desktop_list_core.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

QString DesktopListKeptTicks::scopeOf(const Stored &applied, const QString &sortColumn,
                                      const QString &sortDirection)
{
    // A JSON array of pairs: unambiguous whatever the values hold.
    QJsonArray parts;
    // The map iterates in key order, so equal filters give equal text: status=open sorted by name
    // asc becomes [["status","open"],["sort","name","asc"]].
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        parts.append(QJsonArray{it.key(), it.value()});
    }
    parts.append(QJsonArray{QStringLiteral("sort"), sortColumn, sortDirection});
    return QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

bool DesktopListKeptTicks::follow(const QString &scope)
{
    if (!m_scope) {
        m_scope = scope;
        return false;
    }
    if (*m_scope == scope) {
        return false;
    }
    // The new scope is taken even with nothing ticked, so that later ticks belong to it.
    m_scope = scope;
    if (m_ids.isEmpty()) {
        return false;
    }
    clear();
    return true;
}

QSet<QString> DesktopListKeptTicks::onPage(const QStringList &pageIds) const
{
    QSet<QString> shown;
    for (const QString &id : pageIds) {
        if (m_ids.contains(id)) {
            shown.insert(id);
        }
    }
    return shown;
}

void DesktopListKeptTicks::setPageTicks(const QStringList &pageIds, const QSet<QString> &ticked)
{
    // With A and B held, a page of B and C and only C ticked, B goes, C is appended and A stays,
    // leaving A, C.
    for (const QString &id : pageIds) {
        if (ticked.contains(id)) {
            if (!m_ids.contains(id)) {
                m_ids.insert(id);
                m_order.append(id);
            }
        } else if (m_ids.remove(id)) {
            m_order.removeOne(id);
        }
    }
}

void DesktopListKeptTicks::clear()
{
    m_ids.clear();
    m_order.clear();
}

void DesktopListKeptTicks::saveInto(Stored &stored) const
{
    // Both entries go, so a context reused from an earlier save does not bring old ticks back.
    if (m_ids.isEmpty()) {
        stored.remove(idsKey);
        stored.remove(scopeKey);
        return;
    }
    stored.insert(idsKey, DesktopListCore::selectionText(m_ids));
    stored.insert(scopeKey, m_scope.value_or(QString()));
}

void DesktopListKeptTicks::restore(const Stored &stored)
{
    m_ids = DesktopListCore::storedSelection(stored.value(idsKey));
    m_order = QStringList(m_ids.cbegin(), m_ids.cend());
    // A set has no dependable order, so sorting makes the restored one repeatable.
    m_order.sort();
    // Left unset, the scope is filled by the next follow, which then keeps the ticks.
    m_scope = m_ids.isEmpty() || !stored.contains(scopeKey) ? std::nullopt
                                                            : std::optional<QString>(stored.value(scopeKey));
}
