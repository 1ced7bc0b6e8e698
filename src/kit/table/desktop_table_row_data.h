#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Where a row of a tree list stands: its depth under the roots and its expander. A flat list leaves
// it at its default, which the table never looks at.
struct DesktopTableRowTree
{
    enum class Expander : quint8
    {
        // A leaf: the expander's width stays empty, so siblings line up.
        None,
        Collapsed,
        Expanded
    };

    int depth = 0;
    Expander expander = Expander::None;

    bool hasChildren() const { return expander != Expander::None; }
    bool isExpanded() const { return expander == Expander::Expanded; }
    friend bool operator==(const DesktopTableRowTree &, const DesktopTableRowTree &) = default;
};

// How a tree list's first column draws each row's depth and expander: `indent` a level (at most
// `maxIndent`, 0 for no bound), the expander's box `expanderWidth` wide (empty for a leaf, so siblings
// line up) and the expander's tool tips.
struct DesktopTableTreeLook
{
    int indent = 20;
    int maxIndent = 0;
    int expanderWidth = 16;
    QString expandTip = QStringLiteral("展开");
    QString collapseTip = QStringLiteral("收起");

    // The indent of a row at `depth`.
    int indentOf(int depth) const
    {
        const int wanted = depth * indent;
        return maxIndent > 0 && wanted > maxIndent ? maxIndent : wanted;
    }
};

// One row of a data table: its identity and its cell texts, computed once when the page loads.
// `cells` holds one text per column of the page's full column list (a column with a cell builder
// still has a slot); a missing entry shows as an empty cell.
struct DesktopTableRowData
{
    QString id = {};
    QStringList cells = {};
    QString semanticLabel = {};
    DesktopTableRowTree tree = {};
};
