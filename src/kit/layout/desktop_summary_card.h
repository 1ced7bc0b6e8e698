#pragma once

#include <QtWidgets/QWidget>

class DesktopBreakpointLayout;
class DesktopPanel;
class QLabel;

// A card with one total of the current list and its caption; compact cards put the amount beside the
// text from 600 pixels (times the text scale) up.
class DesktopSummaryCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSummaryCard)

public:
    DesktopSummaryCard(const QString &title, const QString &amount, const QString &caption = {},
                       bool compact = false, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setAmount(const QString &amount);
    void setCaption(const QString &caption);
    // True when the amount sits beside the text at the current width.
    bool amountBesideText() const;

private:
    class Box;
    bool m_compact;
    DesktopPanel *m_panel;
    Box *m_box;
    DesktopBreakpointLayout *m_layout;
    QLabel *m_title;
    QLabel *m_caption;
    QLabel *m_amount;
};
