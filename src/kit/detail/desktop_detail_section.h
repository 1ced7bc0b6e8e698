#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// A titled block of a detail dialog: the title in semibold 16-pixel text, 12 pixels, then the child.
class DesktopDetailSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDetailSection)

public:
    DesktopDetailSection(const QString &title, QWidget *child, QWidget *parent = nullptr);

    QString title() const;
    QWidget *child() const { return m_child; }

private:
    QLabel *m_title;
    QWidget *m_child;
};
