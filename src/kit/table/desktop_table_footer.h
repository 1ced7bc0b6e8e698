#pragma once

#include <QtWidgets/QWidget>

class DesktopElidedLabel;
class QHBoxLayout;

// The bar under a table: an optional grey summary on one line at the left, the pagination at the right.
class DesktopTableFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableFooter)

public:
    explicit DesktopTableFooter(QWidget *pagination = nullptr, QWidget *parent = nullptr);

    void setSummary(const QString &summary);
    QString summary() const;
    // The footer owns the pagination; nullptr removes it.
    void setPagination(QWidget *pagination);
    QWidget *pagination() const { return m_pagination; }
    DesktopElidedLabel *summaryLabel() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    DesktopElidedLabel *m_summary;
    QWidget *m_pagination = nullptr;
};
