#pragma once

#include <QtWidgets/QWidget>

class QSvgRenderer;

// The logo at the top of the sidebar, narrower while the sidebar is collapsed.
class DesktopShellBrand final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellBrand)

public:
    static constexpr int bandHeight = 50;
    // The part of the logo's width, from its left edge, that holds the mark with its margin.
    static constexpr qreal markShare = 60.0 / 154.0;

    explicit DesktopShellBrand(bool collapsed, QWidget *parent = nullptr);

    static QString productName();
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_collapsed;
    QSvgRenderer *m_renderer;
};
