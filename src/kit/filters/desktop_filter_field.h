#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class DesktopElidedLabel;

// The label-plus-control cell of every filter: exactly its width, the label never wider than 40 % of it
// (cut with an ellipsis, whole in the tooltip), the control taking the rest; at least 32 high.
class DesktopFilterField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterField)

public:
    DesktopFilterField(const QString &label, QWidget *control, int width,
                       std::optional<int> labelWidth = std::nullopt, int gap = 0, QWidget *parent = nullptr);

    QWidget *control() const { return m_control; }
    DesktopElidedLabel *labelView() const { return m_label; }
    int labelBoxWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DesktopElidedLabel *m_label;
    QWidget *m_control;
    std::optional<int> m_labelWidth;
    int m_gap;
};
