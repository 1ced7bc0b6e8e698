#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopEditableTable;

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
