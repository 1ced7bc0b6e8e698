#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// The white loudspeaker glyph of copied-to entries, 27 by 27, drawn once and then only blitted.
class DesktopWorkflowCopyIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowCopyIcon)

public:
    static constexpr int glyphSize = 27;

    explicit DesktopWorkflowCopyIcon(QWidget *parent = nullptr);

    // Paints the glyph, designed on a 32 by 32 grid, scaled into the rectangle.
    static void paintGlyph(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_cache;
};
