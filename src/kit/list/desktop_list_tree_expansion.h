#pragma once

#include "kit/table/desktop_table_tree_rows.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

// Which rows of a tree list are open (departments, menus, dictionary types). The page keeps them, not
// the table, and in its page context, so a reopened page shows the same rows open; an id whose row is
// gone stays harmlessly, and applies again should the row come back. A list keeps either the expanded
// ids (rows start closed) or the collapsed ones (rows start open).
class DesktopListTreeExpansion final
{
public:
    using Stored = QMap<QString, QString>;
    // The list page's entry: a JSON array of the expanded ids.
    static inline const QString contextKey = QStringLiteral("expandedRows");

    // How the kept ids stand in the page context.
    enum class Form
    {
        // A JSON array of texts.
        jsonArray,
        // The ids joined by ",", empty parts ignored.
        commaJoined,
    };
    struct Options
    {
        // Rows start open and the ids kept are the collapsed ones.
        bool startsExpanded = false;
        // The page-context key of the kept ids; empty keeps nothing.
        QString key = contextKey;
        Form form = Form::jsonArray;
        // The page-context key of how rows start ("true" open, "false" closed), for a list whose user
        // flips it (`flipStart`); empty: rows always start as `startsExpanded` says.
        QString startKey = {};
    };

    DesktopListTreeExpansion() = default;
    explicit DesktopListTreeExpansion(Options options);

    const Options &options() const { return m_options; }
    // Whether rows start open now: `startsExpanded`, until the user flips it.
    bool startsExpanded() const { return m_startsExpanded; }
    // Rows start the other way, every row with them: the kept ids are forgotten.
    void flipStart();
    // The ids kept: the expanded ones, or the collapsed ones of a list whose rows start open.
    const QSet<QString> &kept() const { return m_kept; }
    // The expanded ids among those the trees hold (every row with children not collapsed, for a list
    // whose rows start open).
    QSet<QString> expandedIn(const QList<DesktopTableTreeNode> &roots) const;
    bool isExpanded(const QString &id) const;
    void toggle(const QString &id);
    // Every row of the trees open, or every one closed.
    void expandAll(const QList<DesktopTableTreeNode> &roots);
    void collapseAll(const QList<DesktopTableTreeNode> &roots);
    // Whether any row of the trees with children is open, or closed.
    bool anyExpanded(const QList<DesktopTableTreeNode> &roots) const;
    bool anyCollapsed(const QList<DesktopTableTreeNode> &roots) const;
    // The rows the trees show under the open ids, each with its depth and expander.
    QList<DesktopTableRowData> rowsOf(const QList<DesktopTableTreeNode> &roots) const;

    void saveInto(Stored &stored) const;
    void restore(const Stored &stored);

private:
    Options m_options;
    bool m_startsExpanded = false;
    QSet<QString> m_kept;
};
