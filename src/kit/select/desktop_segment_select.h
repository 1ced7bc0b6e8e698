#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopSegmentButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSegmentButton)

public:
    DesktopSegmentButton(const QString &value, const QString &label, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    bool m_selected = false;
};

// One text value from a few segments side by side, stacked when the space is narrower than the
// estimated width of the row.
class DesktopSegmentSelect final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSegmentSelect)

public:
    using Segment = QPair<QString, QString>;

    static constexpr int spacing = 8;

    explicit DesktopSegmentSelect(const QList<Segment> &segments, QWidget *parent = nullptr);

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    void setOnChanged(std::function<void(const QString &)> action);
    void setSelectEnabled(bool enabled);

    // The label characters times 14 (scaled by the text scale) plus 24, summed over the segments.
    int estimatedWidth() const;
    bool isStacked() const;
    QList<DesktopSegmentButton *> buttons() const { return m_buttons; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<Segment> m_segments;
    QList<DesktopSegmentButton *> m_buttons;
    QString m_value;
    bool m_enabled = true;
    std::function<void(const QString &)> m_onChanged;
};
