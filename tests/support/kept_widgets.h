#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>

// The widgets under a root, watched so that a test sees whether a step rebuilt any of them: an edit
// that only takes an error away must leave every other control of its form as it was.
class KeptWidgets final
{
public:
    explicit KeptWidgets(const QWidget *root)
    {
        // Widgets already on their way out before the step are none of its doing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            m_widgets.append(widget);
        }
    }

    // How many of the watched widgets were deleted since, deferred deletions included.
    qsizetype deleted() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::count_if(m_widgets.cbegin(), m_widgets.cend(),
                             [](const QPointer<QWidget> &widget) { return widget.isNull(); });
    }

private:
    QList<QPointer<QWidget>> m_widgets;
};
