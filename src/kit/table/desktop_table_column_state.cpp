/*
 * Holds which optional columns of a list are shown and how wide the columns are, and keeps the
 * page context, the table and the settings menu in step with it. Construction takes the defaults
 * and then lays the stored choice and widths over them. Later changes from the user arrive through
 * the callbacks set in bind, are written to the context, handed to the bound widgets and then
 * announced by a signal. Context, table and menu are held by guarded pointers and may each be
 * absent.
 */
#include "kit/table/desktop_table_column_state.h"

#include "core/json.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/table/desktop_data_table.h"

#include <cmath>

namespace {

QString storageKey(DesktopColumnStorage storage)
{
    switch (storage) {
    case DesktopColumnStorage::VisibleColumns:
        return QStringLiteral("visibleColumns");
    case DesktopColumnStorage::HiddenColumns:
        return QStringLiteral("hiddenColumns");
    case DesktopColumnStorage::Columns:
        return QStringLiteral("columns");
    }
    return {};
}

// Keeps the order of first appearance and drops blanks and repeats: " a, b,,a" gives a and b.
QStringList splitKeys(const QString &text)
{
    QStringList keys;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        if (!key.isEmpty() && !keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

} // namespace

DesktopTableColumnState::DesktopTableColumnState(const QList<DesktopTableColumn> &columns,
                                                 const QList<Column> &optional,
                                                 const QStringList &defaultVisible,
                                                 DesktopWorkspaceContextController *context,
                                                 const Options &options, QObject *parent)
    : QObject(parent)
    , m_columns(columns)
    , m_optional(optional)
    , m_context(context)
    , m_options(options)
{
    // Defaults that name no optional column are dropped, so m_visible holds only known keys, each
    // once. This must come before restore(), which leaves the defaults in place when nothing is
    // stored.
    const QStringList known = optionalKeys();
    for (const QString &key : defaultVisible) {
        if (known.contains(key) && !m_visible.contains(key)) {
            m_visible.append(key);
        }
    }
    restore();
}

DesktopTableColumnState::DesktopTableColumnState(const QList<DesktopTableColumn> &columns,
                                                 const QList<Column> &optional,
                                                 const QStringList &defaultVisible,
                                                 DesktopWorkspaceContextController *context, QObject *parent)
    : DesktopTableColumnState(columns, optional, defaultVisible, context, Options{}, parent)
{}

QStringList DesktopTableColumnState::optionalKeys() const
{
    QStringList keys;
    for (const Column &column : m_optional) {
        keys.append(column.first);
    }
    return keys;
}

QMap<QString, qreal> DesktopTableColumnState::restoreWidths(const QMap<QString, QString> &filters,
                                                            const QStringList &keys, qreal minimum)
{
    return restoreWidths(filters, keys, minimum, widthPrefix);
}

QMap<QString, qreal> DesktopTableColumnState::restoreWidths(const QMap<QString, QString> &filters,
                                                            const QStringList &keys, qreal minimum,
                                                            const QString &prefix)
{
    QMap<QString, qreal> widths;
    // Looks up only the keys asked for, so a stored width of a column that no longer exists is
    // ignored.
    for (const QString &key : keys) {
        const auto found = filters.constFind(prefix + key);
        if (found == filters.constEnd()) {
            continue;
        }
        bool ok = false;
        const double width = found.value().trimmed().toDouble(&ok);
        // toDouble reads "nan" and "inf" too.
        if (ok && std::isfinite(width) && width > 0 && width >= minimum) {
            widths.insert(key, width);
        }
    }
    return widths;
}

void DesktopTableColumnState::restore()
{
    if (!m_context) {
        return;
    }
    const QMap<QString, QString> &filters = m_context->snapshot().filters();
    const QStringList known = optionalKeys();
    const auto stored = filters.constFind(choiceKey());
    // A missing entry and an empty one differ: without the entry the defaults stay, while an empty
    // text under VisibleColumns or Columns means that no optional column is shown.
    if (stored != filters.constEnd()) {
        QStringList keys;
        for (const QString &key : splitKeys(stored.value())) {
            if (known.contains(key)) {
                keys.append(key);
            }
        }
        if (m_options.storage == DesktopColumnStorage::HiddenColumns) {
            // The hidden keys join the default hidden ones.
            for (const QString &key : std::as_const(keys)) {
                m_visible.removeAll(key);
            }
        } else {
            m_visible = keys;
        }
    }
    // Columns without a key have no identity to store a width under, so they are left out.
    QStringList keyed;
    for (const DesktopTableColumn &column : std::as_const(m_columns)) {
        if (!column.key.isEmpty()) {
            keyed.append(column.key);
        }
    }
    m_widths = restoreWidths(filters, keyed, m_options.minimumStoredWidth, widthKeyPrefix());
}

// Leaves the visible keys and widths as they are, and neither writes to the context nor emits a
// signal.
void DesktopTableColumnState::setColumns(const QList<DesktopTableColumn> &columns)
{
    m_columns = columns;
    push();
}

QList<DesktopTableColumn> DesktopTableColumnState::visibleColumns() const
{
    const QStringList known = optionalKeys();
    QList<DesktopTableColumn> visible;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const DesktopTableColumn &column = m_columns.at(i);
        if (known.contains(column.key) && !m_visible.contains(column.key)) {
            continue;
        }
        DesktopTableColumn shown = column;
        // The slot is the position in the whole list, not among the shown columns. With id, name
        // and price and name hidden, price still reads cell 2; left unset, it would fall back to
        // its new position 1. A slot the page set itself is kept.
        if (!shown.cellIndex) {
            shown.cellIndex = int(i);
        }
        visible.append(shown);
    }
    return visible;
}

void DesktopTableColumnState::setVisibleKeys(const QStringList &keys)
{
    const QStringList known = optionalKeys();
    QStringList next;
    for (const QString &key : keys) {
        if (known.contains(key) && !next.contains(key)) {
            next.append(key);
        }
    }
    // The context and the widgets are brought up to date before the signal, so a listener reads
    // the new choice from any of them. The signal is sent even when the keys are the same as
    // before.
    m_visible = next;
    write();
    push();
    emit visibleColumnsChanged();
}

void DesktopTableColumnState::setOfferedColumns(const QList<Column> &optional)
{
    // Taken before m_optional is replaced, as optionalKeys() reads that list. Suppose a, b and c
    // were offered with only a visible, and now a, c and d are: d is new and joins, c was offered
    // before and stays hidden, and the result is a, d.
    const QStringList before = optionalKeys();
    m_optional = optional;
    const QStringList offered = optionalKeys();
    QStringList visible;
    for (const QString &key : std::as_const(m_visible)) {
        if (offered.contains(key)) {
            visible.append(key);
        }
    }
    for (const QString &key : offered) {
        if (!before.contains(key) && !visible.contains(key)) {
            visible.append(key);
        }
    }
    const bool changed = visible != m_visible;
    m_visible = visible;
    if (changed) {
        write();
    }
    // Runs even when the visible set is unchanged, because labels or menu order may have changed.
    push();
    if (changed) {
        emit visibleColumnsChanged();
    }
}

// Replaces the whole map, so a key missing from it also loses its stored width in the write that
// follows.
void DesktopTableColumnState::setColumnWidths(const QMap<QString, qreal> &widths)
{
    m_widths = widths;
    write();
    if (m_table) {
        m_table->setColumnWidths(m_widths);
    }
    emit columnWidthsChanged();
}

void DesktopTableColumnState::write()
{
    if (!m_context) {
        return;
    }
    // Starts from a copy of the current filters, so entries that are not this state's own survive
    // the update.
    DesktopWorkspaceContextSnapshot::Filters filters = m_context->snapshot().filters();
    writeInto(filters);
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    m_context->update(m_context->snapshot().copyWith(changes));
}

void DesktopTableColumnState::writeInto(QMap<QString, QString> &filters) const
{
    const QString prefix = widthKeyPrefix();
    // Old widths are all removed first, or a width dropped from m_widths would come back on the
    // next restore. erase() returns the following entry, so the loop must not advance again after
    // it.
    for (auto it = filters.begin(); it != filters.end();) {
        it = it.key().startsWith(prefix) ? filters.erase(it) : std::next(it);
    }
    if (m_options.storage == DesktopColumnStorage::HiddenColumns) {
        // Listed in menu order: with a, b and c offered and c, a visible, the stored text is "b".
        QStringList hidden;
        for (const QString &key : optionalKeys()) {
            if (!m_visible.contains(key)) {
                hidden.append(key);
            }
        }
        // Restoring drops unknown keys, so this word reads back as an empty choice; it must
        // therefore not equal the key of an optional column.
        filters.insert(choiceKey(), hidden.join(QLatin1Char(',')));
    } else if (m_visible.isEmpty() && !m_options.noneValue.isEmpty()) {
        filters.insert(choiceKey(), m_options.noneValue);
    } else {
        filters.insert(choiceKey(), m_visible.join(QLatin1Char(',')));
    }
    for (auto it = m_widths.constBegin(); it != m_widths.constEnd(); ++it) {
        if (std::isfinite(it.value()) && it.value() > 0) {
            filters.insert(prefix + it.key(), JsonText::formatDouble(it.value()));
        }
    }
}

// Reading and writing both take their key from here, and the width prefix from widthKeyPrefix(),
// so the two cannot drift apart.
QString DesktopTableColumnState::choiceKey() const
{
    return m_options.choiceKey.isEmpty() ? storageKey(m_options.storage) : m_options.choiceKey;
}

QString DesktopTableColumnState::widthKeyPrefix() const
{
    return m_options.widthKeyPrefix.isEmpty() ? QString(widthPrefix) : m_options.widthKeyPrefix;
}

void DesktopTableColumnState::push()
{
    if (m_table) {
        m_table->setColumns(visibleColumns());
        m_table->setColumnWidths(m_widths);
    }
    if (m_settings) {
        m_settings->setColumns(m_optional);
        m_settings->setVisibleColumns(m_visible);
    }
}

// The callbacks capture this object, so it must still exist whenever the table or menu calls them.
// The closing push replaces what both widgets show with the state held here, without writing to
// the context.
void DesktopTableColumnState::bind(DesktopDataTable *table, DesktopColumnSettings *settings)
{
    m_table = table;
    m_settings = settings;
    if (table) {
        table->setOnColumnWidthsChanged(
            [this](const QMap<QString, qreal> &widths) { setColumnWidths(widths); });
    }
    if (settings) {
        settings->setOnChanged([this](const QStringList &keys) { setVisibleKeys(keys); });
    }
    push();
}
