#pragma once

#include <QtWidgets/QWidget>

class DesktopElidedLabel;

// The title and time of a timeline entry: in one row from 320 pixels (times the text scale) up, the
// time at most half the width; stacked below that. An empty time is not shown.
class DesktopWorkflowTimelineHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowTimelineHeader)

public:
    static constexpr int rowThreshold = 320;
    static constexpr int timeGap = 16;

    DesktopWorkflowTimelineHeader(const QString &title, const QString &time, QWidget *parent = nullptr);

    bool isRowLayout() const;
    bool showsTime() const;
    DesktopElidedLabel *titleLabel() const { return m_title; }
    DesktopElidedLabel *timeLabel() const { return m_time; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool rowAt(int width) const;
    void place();

    DesktopElidedLabel *m_title;
    DesktopElidedLabel *m_time;
};
