#pragma once

#include <QtWidgets/QWidget>

struct DesktopFormGridOptions
{
    qreal breakpoint = 600;
    int columns = 2;
    int columnSpacing = 24;
    int rowSpacing = 18;
};

// Lays its children out in a number of equal columns at or above a breakpoint width and in one below it.
// Full-width fields, block fields and action rows take the whole line.
class DesktopFormGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormGrid)

public:
    using Options = DesktopFormGridOptions;

    explicit DesktopFormGrid(const Options &options = {}, QWidget *parent = nullptr);

    void addChild(QWidget *child);
    void setChildren(const QList<QWidget *> &children);
    const Options &options() const { return m_options; }
    int columnsAt(int width) const;
    qreal cellWidthAt(int width) const;
    // How many cells a child takes in a grid of the given number of columns.
    static int spanOf(const QWidget *child, int columns);

private:
    class Layout;
    Options m_options;
    Layout *m_layout;
};
