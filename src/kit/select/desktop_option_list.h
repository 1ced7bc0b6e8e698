#pragma once

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <optional>

// One entry of an option list: its label, whether it is the chosen value, and for check lists its box.
struct DesktopOptionRow
{
    QString label;
    bool selected = false;
    bool enabled = true;
    std::optional<bool> checked = std::nullopt;
};

// The single disabled row "暂无数据" that a menu shows when it has nothing to offer.
DesktopOptionRow desktopEmptyOptionRow();

class DesktopOptionListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionListModel)

public:
    enum Role
    {
        SelectedRole = Qt::UserRole + 1,
        CheckedRole,
        HasCheckRole
    };

    explicit DesktopOptionListModel(QObject *parent = nullptr);

    void setRows(QList<DesktopOptionRow> rows);
    const QList<DesktopOptionRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<DesktopOptionRow> m_rows;
};

// Paints a row 34 high: an optional check box, then the label on one line cut with an ellipsis. A label
// of several lines (a name and its short name) is a taller row: its first line as above, each further
// line below it in small grey text, each cut on its own.
class DesktopOptionDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionDelegate)

public:
    explicit DesktopOptionDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The options of a select menu in one list view, however many there are. A click, Enter or Space on an
// enabled row reports it through picked; the view grows with its rows up to a maximum height.
class DesktopOptionListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionListView)

public:
    static constexpr int rowHeight = 34;
    // What each line of a label after its first adds to its row.
    static constexpr int extraLineHeight = 18;
    // The height of the row of a label: rowHeight, and extraLineHeight per line after the first.
    static int rowHeightOf(const QString &label);

    explicit DesktopOptionListView(QWidget *parent = nullptr);

    DesktopOptionListModel *optionModel() const { return m_model; }
    void setRows(QList<DesktopOptionRow> rows);
    void setMaxHeight(int height);
    void setPreferredWidth(int width);
    // The least width of the rows' own; 0 for none.
    void setLeastWidth(int width);
    // Reports the row as picked when it is enabled.
    void pick(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void picked(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int rowsHeight() const;

    DesktopOptionListModel *m_model;
    int m_maxHeight = 272;
    int m_preferredWidth = 0;
    int m_leastWidth = 0;
};
