#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// Saves a picture of the widget into build/artifacts/, for a person to look at.
inline bool saveScreenArtifact(QWidget *widget, const QString &name)
{
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cdUp();
    folder.mkpath(QStringLiteral("artifacts"));
    return widget->grab().toImage().save(folder.filePath(QStringLiteral("artifacts/") + name));
}
