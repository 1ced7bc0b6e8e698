#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <initializer_list>
#include <optional>

// The messages of a form's fields, one per field, in the order they were first put. A value: put and
// without return a changed copy and leave the original alone.
template <typename Field>
class FieldErrors final
{
public:
    using Entry = QPair<Field, QString>;

    FieldErrors() = default;
    // A later entry for a field already listed replaces its message in its place.
    explicit FieldErrors(const QList<Entry> &entries)
    {
        for (const Entry &entry : entries) {
            assign(entry.first, entry.second);
        }
    }

    // Each field turned into another form's field, in the same order; a field that lands on one
    // already listed replaces its message in its place.
    template <typename Other, typename Convert>
    static FieldErrors from(const FieldErrors<Other> &other, Convert convert)
    {
        FieldErrors result;
        for (const auto &entry : other.errors()) {
            result.assign(convert(entry.first), entry.second);
        }
        return result;
    }

    const QList<Entry> &errors() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool isValid() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(Field field) const { return messageOf(field).has_value(); }

    std::optional<QString> messageOf(Field field) const
    {
        for (const Entry &entry : m_entries) {
            if (entry.first == field) {
                return entry.second;
            }
        }
        return std::nullopt;
    }

    std::optional<Entry> first() const
    {
        return m_entries.isEmpty() ? std::nullopt : std::optional<Entry>(m_entries.first());
    }
    std::optional<QString> firstMessage() const
    {
        return m_entries.isEmpty() ? std::nullopt : std::optional<QString>(m_entries.first().second);
    }

    // The message of a listed field replaced in its place, else appended.
    [[nodiscard]] FieldErrors put(Field field, const QString &message) const
    {
        FieldErrors copy = *this;
        copy.assign(field, message);
        return copy;
    }

    [[nodiscard]] FieldErrors without(Field field) const
    {
        FieldErrors copy = *this;
        copy.m_entries.removeIf([field](const Entry &entry) { return entry.first == field; });
        return copy;
    }

    friend bool operator==(const FieldErrors &a, const FieldErrors &b) { return a.m_entries == b.m_entries; }

private:
    void assign(Field field, const QString &message)
    {
        for (Entry &entry : m_entries) {
            if (entry.first == field) {
                entry.second = message;
                return;
            }
        }
        m_entries.append({field, message});
    }

    QList<Entry> m_entries;
};

// One check of a form's save: its field, whether it fails, and then its text.
template <typename Field>
struct FieldCheck
{
    Field field;
    bool fails;
    QString message;
};

// The first check that fails, under its field; none when all pass (a form's checks as one ordered
// table).
template <typename Field>
FieldErrors<Field> firstFailingField(std::initializer_list<FieldCheck<Field>> checks)
{
    for (const FieldCheck<Field> &check : checks) {
        if (check.fails) {
            return FieldErrors<Field>().put(check.field, check.message);
        }
    }
    return {};
}
