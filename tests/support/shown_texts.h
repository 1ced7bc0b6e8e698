#pragma once

#include "kit/layout/desktop_elided_label.h"

#include <QtCore/QStringList>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// The texts of the labels a user sees under the root, plain labels first.
inline QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root)) {
            texts.append(label->text());
        }
    }
    for (DesktopElidedLabel *label : root->findChildren<DesktopElidedLabel *>()) {
        if (label->isVisibleTo(root)) {
            texts.append(label->text());
        }
    }
    return texts;
}
