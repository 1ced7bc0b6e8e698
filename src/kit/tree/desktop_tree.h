#pragma once

#include "kit/tree/desktop_tree_item.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

// A hierarchy with a three-state check box on every row, an expander on every node with children and
// an optional text filter. It decides only what is visible and expanded: the owner tells each node's
// check state (none: partly checked) and receives each click as the wanted state. The rows are painted
// in one widget, so large hierarchies cost no child widgets; the owner scrolls it.
class DesktopTree final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTree)

public:
    static constexpr int rowHeight = 32;
    static constexpr int indentPerDepth = 18;
    static constexpr int expanderWidth = 28;
    static constexpr int checkBoxSize = 18;

    using ValueOf = std::function<std::optional<bool>(const QString &id)>;

    struct Row
    {
        QString id;
        QString label;
        int depth = 0;
        bool hasChildren = false;
        bool expanded = false;
        bool disabled = false;
    };

    explicit DesktopTree(bool initiallyExpanded, QWidget *parent = nullptr);

    void setItems(QList<DesktopTreeItem> items);
    void setValueOf(ValueOf valueOf);
    // Single selection in place of the check boxes: no box is drawn, the selected row is highlighted,
    // and a click on a row asks to select it (true) or, when it is the selected one, to unselect it.
    void setSelection(std::function<bool(const QString &id)> isSelected);
    bool isSelecting() const { return bool(m_isSelected); }
    bool isSelected(const QString &id) const { return m_isSelected && m_isSelected(id); }
    // With single selection, the selected row's name also in weight 600.
    void setSelectedBold(bool bold);
    // The font a row's name is drawn in.
    QFont labelFont(const QString &id) const;
    void setOnChanged(std::function<void(const QString &id, bool checked)> action);
    void setTreeEnabled(bool enabled);
    void setQuery(const QString &query);
    // A revision different from the current one resets the expansion.
    void setExpansionRevision(int revision);
    // Repaints after the owner's check states changed.
    void refreshStates();

    const QList<Row> &rows() const { return m_rows; }
    std::optional<bool> stateOf(const QString &id) const;
    bool isCollapsed(const QString &id) const { return m_collapsed.contains(id); }
    int rowIndexOf(const QString &id) const;
    QRect rowRect(int index) const;
    QRect expanderRect(int index) const;
    QRect checkBoxRect(int index) const;
    // What the row's check box asks for when clicked, or none when it cannot react.
    std::optional<bool> clickRequest(int index) const;
    QString expanderToolTip(int index) const;
    void toggleExpansion(const QString &id);
    void clickCheckBox(const QString &id);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool matches(const DesktopTreeItem &item, const QString &needle) const;
    void collectAll(const QList<DesktopTreeItem> &items);
    void appendRows(const QList<DesktopTreeItem> &items, int depth, const QString &needle);
    void resetExpansion();
    void rebuildRows();

    QList<DesktopTreeItem> m_items;
    ValueOf m_valueOf;
    std::function<bool(const QString &)> m_isSelected;
    bool m_selectedBold = false;
    std::function<void(const QString &, bool)> m_onChanged;
    bool m_initiallyExpanded;
    bool m_enabled = true;
    QString m_query;
    int m_revision = 0;
    bool m_collapsePending = false;
    QSet<QString> m_collapsed;
    QList<Row> m_rows;
    int m_hoverRow = -1;
};
