#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// What a tab shows while its feature's page is not connected yet: a construction icon, the tab's
// title and a fixed note, centred in a narrow column.
class DesktopPlaceholderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPlaceholderPage)

public:
    explicit DesktopPlaceholderPage(const QString &title, QWidget *parent = nullptr);

    static QString noticeText();

private:
    QLabel *m_title;
    QLabel *m_notice;
};
