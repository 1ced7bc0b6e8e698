#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// Saves a picture of the widget into build/artifacts/, for a person to look at.
inline bool saveScreenArtifact(QWidget *widget, const QString &name)
{
    // A change just made (a button's new label, a part shown) has only posted its layout request and
    // show events: the picture is of the page once they have run, not of the geometry before them.
    // A request climbs one parent per pass (each layout that settles asks its parent's), so a panel
    // shown deep in a page needs a pass per level above it; sixteen is deeper than any page here.
    for (int pass = 0; pass < 16; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cdUp();
    folder.mkpath(QStringLiteral("artifacts"));
    return widget->grab().toImage().save(folder.filePath(QStringLiteral("artifacts/") + name));
}
