#pragma once

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QIconEngine>
#include <QtWidgets/QWidget>

class QPainter;

// Paints one Material icon glyph in a colour; the glyph fills the requested square.
class DesktopIconEngine final : public QIconEngine
{
public:
    DesktopIconEngine(QString name, QColor color, QColor disabledColor = {});

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

    // Draws the named glyph centred in the rectangle, sized to its shorter side; unknown names draw nothing.
    static void paintIcon(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color);

private:
    QString m_name;
    QColor m_color;
    QColor m_disabledColor;
};

QIcon desktopIcon(const QString &name, const QColor &color, const QColor &disabledColor = {});

// A fixed-size view of one icon, for rows and labels that show an icon beside text.
class DesktopIconView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopIconView)

public:
    DesktopIconView(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);

    const QString &iconName() const { return m_name; }
    const QColor &color() const { return m_color; }
    void setIconName(const QString &name);
    void setColor(const QColor &color);
    void setIconSize(int size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
};
