/*
 * Holds one content widget inside a painted frame; the padding lives in the layout's margins, and
 * the shadow object's existence is itself the shadow flag.
 */
#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

class DesktopShadowCaster;

// The white, thinly bordered card that frames filter bars, tables, forms and detail blocks.
class DesktopPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPanel)

public:
    explicit DesktopPanel(QWidget *content = nullptr, qreal radius = 4, bool shadow = false,
                          const QMargins &padding = {20, 15, 20, 20}, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setShadow(bool shadow);
    bool hasShadow() const { return m_shadow != nullptr; }
    void setPadding(const QMargins &padding);
    QMargins padding() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Owned by the panel: setContent deletes it when another widget, or null, takes its place.
    QWidget *m_content = nullptr;
    qreal m_radius;
    // Null while the shadow is off.
    DesktopShadowCaster *m_shadow = nullptr;
};
