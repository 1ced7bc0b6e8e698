#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// One label and value pair: side by side from a width of twice the label column plus 12, the label
// above the value below it. Both can be selected and copied. A value wraps; one holding a piece longer
// than a line shows on one line cut with an ellipsis, whole in its tooltip.
class DesktopDetailField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDetailField)

public:
    static constexpr int labelWidth = 104;
    static constexpr int gap = 12;

    DesktopDetailField(const QString &label, const QString &value, bool fullWidth = false,
                       QWidget *parent = nullptr);

    QString label() const;
    // The whole value, also when the field shows it cut.
    QString value() const;
    bool isFullWidth() const { return m_fullWidth; }
    // The label column: 104 pixels times the user's text scale.
    static int labelColumnWidth();
    bool isSideBySide(int width) const;
    QLabel *labelWidget() const { return m_label; }
    QLabel *valueWidget() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool valueWraps(int width) const;
    int valueHeight(int width) const;
    void showValue(int width);

    QLabel *m_label;
    QLabel *m_value;
    QString m_fullValue;
    bool m_fullWidth;
};

// The responsive grid of detail fields: two to a line from 600 pixels up (each (W − 24) / 2 wide), one
// to a line below; a full-width field takes a line of its own.
class DesktopDetailFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDetailFields)

public:
    static constexpr int twoColumnWidth = 600;
    static constexpr int columnGap = 24;
    static constexpr int lineGap = 12;

    explicit DesktopDetailFields(const QList<DesktopDetailField *> &fields, QWidget *parent = nullptr);

    const QList<DesktopDetailField *> &fields() const { return m_fields; }
    // The geometry each field gets at a width, in order.
    QList<QRect> fieldRects(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<DesktopDetailField *> m_fields;
};
