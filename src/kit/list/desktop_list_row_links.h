#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

// One operation of a row shown as a text link in its actions cell ("详情", "删除", "前往").
struct DesktopListRowLink
{
    QString key;
    QString label;
    bool enabled = false;
    // The link's colour while it may run; every disabled link is greyed alike.
    QColor color = {};

    friend bool operator==(const DesktopListRowLink &, const DesktopListRowLink &) = default;
};

// The text links of a row's operations side by side in the middle of its actions cell: where each
// stands, the cell that paints them and runs the one clicked, and a signature of what they offer. A
// click on a disabled link runs nothing but still keeps the click from opening the row.
class DesktopListRowLinks final
{
public:
    using Links = QList<DesktopListRowLink>;

    DesktopListRowLinks() = delete;

    // Where each link stands in `content`, in the links' order.
    static QList<QRect> rects(const QRect &content, const Links &links);
    // Where the link of `key` stands in `content`; empty when no link has the key.
    static QRect rectOf(const QRect &content, const Links &links, const QString &key);
    // The cell painting `links` and running `run` with the key of an enabled link clicked.
    static DesktopTableCell cell(Links links, std::function<void(const QString &key)> run);
    // Changes whenever what the links offer changes, so that a row whose links changed is repainted
    // (kept as the actions column's text).
    static QString signature(const Links &links);
};
