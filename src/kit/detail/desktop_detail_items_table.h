#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopEditableTable;
class QLabel;
class QVBoxLayout;

struct DesktopDetailItemsTableOptions
{
    // Lines under the header and between rows.
    bool bordered = true;
    // With fixed widths: vertical lines between the columns too.
    bool columnDividers = false;
    // Fixed base widths per column; without them each column is as wide as its texts.
    std::optional<QList<qreal>> columnWidths = std::nullopt;
    // Alignment per column when widths are fixed; absent means centred.
    std::optional<QList<Qt::Alignment>> alignments = std::nullopt;
};

// A read-only table of plain texts inside a detail dialog (receipt histories, previews); every text can
// be selected and copied.
class DesktopDetailItemsTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDetailItemsTable)

public:
    using Options = DesktopDetailItemsTableOptions;

    DesktopDetailItemsTable(const QStringList &columns, const QList<QStringList> &rows,
                            const Options &options = {}, QWidget *parent = nullptr);

    DesktopEditableTable *table() const { return m_table; }

private:
    DesktopEditableTable *m_table;
};

// A detail's item table with its total line under it, right-aligned and bold, in a column the caller
// may add more to: the table is named "<stem>-items" and the line "<stem>-total".
struct DesktopDetailItemsWithTotal
{
    QWidget *widget = nullptr;
    QVBoxLayout *layout = nullptr;
    DesktopDetailItemsTable *table = nullptr;
    QLabel *total = nullptr;
};

DesktopDetailItemsWithTotal desktopDetailItemsWithTotal(const QString &stem, const QStringList &columns,
                                                        const QList<QStringList> &rows,
                                                        const DesktopDetailItemsTableOptions &options,
                                                        const QString &totalText);
