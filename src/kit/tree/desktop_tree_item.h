#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One node of a DesktopTree; its id is unique in the whole tree and keeps its expansion.
struct DesktopTreeItem
{
    QString id;
    QString label;
    bool disabled = false;
    QList<DesktopTreeItem> children = {};
};
