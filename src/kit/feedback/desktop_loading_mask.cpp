/*
 * Wraps a content widget and covers it with a loading surface that exists only while loading is
 * on. The content stays in the layout throughout; the surface is a child outside the layout, so
 * its geometry is set by hand on creation and on each resize.
 */
#include "kit/feedback/desktop_loading_mask.h"

#include "kit/feedback/desktop_state_view.h"

#include <QtWidgets/QVBoxLayout>

DesktopLoadingMask::DesktopLoadingMask(QWidget *content, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_label(label)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Takes over the content's policy, so a parent layout stretches the wrapper as it would the
    // content itself.
    setSizePolicy(content->sizePolicy());
}

void DesktopLoadingMask::setLoading(bool loading)
{
    if (m_loading == loading) {
        return;
    }
    m_loading = loading;
    if (loading) {
        m_surface = new DesktopLoadingSurface(QStringLiteral("desktop-loading-mask"), m_label, this);
        m_surface->setGeometry(rect());
        m_surface->show();
        m_surface->raise();
    } else {
        delete m_surface;
        m_surface = nullptr;
    }
}

void DesktopLoadingMask::setLabel(const QString &label)
{
    m_label = label;
    if (m_surface) {
        m_surface->setLabel(label);
    }
}

void DesktopLoadingMask::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_surface) {
        m_surface->setGeometry(rect());
    }
}
