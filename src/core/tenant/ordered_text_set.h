#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// An immutable set of codes that keeps the order in which they first occurred. Built from any list of
// texts: each is trimmed, blank ones are dropped and repeats collapse. Copies share their data.
class OrderedTextSet final
{
public:
    OrderedTextSet() = default;
    explicit OrderedTextSet(const QStringList &texts);

    // Exact comparison: the argument is not trimmed.
    bool contains(const QString &code) const { return m_lookup.contains(code); }
    const QStringList &values() const { return m_values; }
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }

    friend bool operator==(const OrderedTextSet &a, const OrderedTextSet &b)
    {
        return a.m_values == b.m_values;
    }

private:
    QStringList m_values;
    QSet<QString> m_lookup;
};
