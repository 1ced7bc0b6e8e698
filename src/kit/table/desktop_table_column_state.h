#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class DesktopColumnSettings;
class DesktopDataTable;
class DesktopWorkspaceContextController;

// How a list page keeps its column choice in its page state.
enum class DesktopColumnStorage
{
    // "visibleColumns": the visible keys joined by "," (most pages).
    VisibleColumns,
    // "hiddenColumns": the hidden keys joined by ",".
    HiddenColumns,
    // "columns": the visible keys joined by ",".
    Columns,
};

// A list page's column choice and column widths, restored from and written to its page context, and
// wired to its data table and column settings menu. The page gives it its whole column list once;
// rows keep one text per column of that list, and hiding a column never rebuilds them.
class DesktopTableColumnState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableColumnState)

public:
    struct Options
    {
        DesktopColumnStorage storage = DesktopColumnStorage::VisibleColumns;
        // Restored widths below this are dropped (the table raises smaller live values to the floor).
        qreal minimumStoredWidth = 48;
        // A list's own key of the choice in place of the storage's ("ledgerColumns", for example).
        QString choiceKey = {};
        // A list's own prefix of the widths in place of widthPrefix ("ledgerWidth.", for example).
        QString widthKeyPrefix = {};
        // Kept for a choice of no column in place of the empty text ("none", for example); read back
        // as no column, like any key that names no column.
        QString noneValue = {};
    };
    using Column = QPair<QString, QString>;

    static constexpr QLatin1String widthPrefix{"columnWidth."};

    // `optional` lists the columns of the settings menu (key and label) in menu order; every other
    // column is always shown. `defaultVisible` is the starting choice among them. The stored choice and
    // widths of the context, when present, replace the defaults.
    DesktopTableColumnState(const QList<DesktopTableColumn> &columns, const QList<Column> &optional,
                            const QStringList &defaultVisible, DesktopWorkspaceContextController *context,
                            const Options &options, QObject *parent = nullptr);
    DesktopTableColumnState(const QList<DesktopTableColumn> &columns, const QList<Column> &optional,
                            const QStringList &defaultVisible, DesktopWorkspaceContextController *context,
                            QObject *parent = nullptr);

    // Replaces the column definitions (a new sort state, for example) and hands them to the table.
    void setColumns(const QList<DesktopTableColumn> &columns);
    const QList<DesktopTableColumn> &allColumns() const { return m_columns; }
    // The shown columns in page order, each pointing at its slot in the rows' cells.
    QList<DesktopTableColumn> visibleColumns() const;
    // The visible optional keys, as an ordered set (a ticked key is appended).
    const QStringList &visibleKeys() const { return m_visible; }
    // No optional column is shown: the page shows its state view instead of the table.
    bool isEmpty() const { return m_visible.isEmpty() && !m_optional.isEmpty(); }
    const QMap<QString, qreal> &columnWidths() const { return m_widths; }
    const QList<Column> &optionalColumns() const { return m_optional; }

    // Puts this state's keys (the column choice and the widths) into a page context's filters, replacing
    // any it held: the one writer of those keys and of their number format.
    void writeInto(QMap<QString, QString> &filters) const;

    void setVisibleKeys(const QStringList &keys);
    // Replaces the columns the settings menu offers, as what the page offers changes while it lives (a
    // tenant's optional columns): a column no longer offered leaves the visible set, one newly offered
    // joins it, the others keep the user's choice.
    void setOfferedColumns(const QList<Column> &optional);
    void setColumnWidths(const QMap<QString, qreal> &widths);

    // Keeps the table's columns and widths and the menu's ticks in step with this state, and this
    // state with the user's resizing and ticking.
    void bind(DesktopDataTable *table, DesktopColumnSettings *settings);

    // The widths a context's filters hold for the known keys: finite, positive, at least the minimum.
    static QMap<QString, qreal> restoreWidths(const QMap<QString, QString> &filters, const QStringList &keys,
                                              qreal minimum);
    // The same under a list's own prefix.
    static QMap<QString, qreal> restoreWidths(const QMap<QString, QString> &filters, const QStringList &keys,
                                              qreal minimum, const QString &prefix);

signals:
    void visibleColumnsChanged();
    void columnWidthsChanged();

private:
    void restore();
    void write();
    void push();
    QStringList optionalKeys() const;
    QString choiceKey() const;
    QString widthKeyPrefix() const;

    QList<DesktopTableColumn> m_columns;
    QList<Column> m_optional;
    QStringList m_visible;
    QMap<QString, qreal> m_widths;
    QPointer<DesktopWorkspaceContextController> m_context;
    Options m_options;
    QPointer<DesktopDataTable> m_table;
    QPointer<DesktopColumnSettings> m_settings;
};
