#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>

class QPainter;

// Text whose digits all take the width of the widest digit, so that amounts in a column or a value
// that changes keep their places. Qt's fonts offer no figure-style switch here, so the digits are
// placed one by one; the runs between them keep their own shaping.
class DesktopTabularFigures final
{
public:
    DesktopTabularFigures() = delete;

    struct Piece
    {
        QString text;
        // Index of the piece's first character in the whole text.
        int start = 0;
        qreal x = 0;
        qreal width = 0;
        bool figure = false;
    };

    static qreal figureWidth(const QFont &font);
    static QList<Piece> pieces(const QFont &font, const QString &text);
    static qreal width(const QFont &font, const QString &text);
    // The text cut at the end with "…" so that it fits the width.
    static QString elided(const QFont &font, const QString &text, qreal width);
    // Draws the text on one line in the rectangle, vertically centred, with the painter's font and pen.
    static void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text);
};

// A plain-text label drawn with tabular figures; it stays selectable and copyable like any label.
class DesktopTabularLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTabularLabel)

public:
    explicit DesktopTabularLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
