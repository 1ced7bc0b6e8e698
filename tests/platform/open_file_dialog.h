#pragma once

#include "support/test_support.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

// The dialog a chooser opened; it opens without blocking, so the test can answer it.
inline QFileDialog *openFileDialog()
{
    QFileDialog *found = nullptr;
    waitUntil([&found] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog && dialog->objectName() == QLatin1String("desktop-file-dialog") &&
                dialog->isVisible()) {
                found = dialog;
            }
        }
        return found != nullptr;
    });
    return found;
}
