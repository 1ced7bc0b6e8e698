#pragma once

#include <QtWidgets/QLabel>

// The grey text in a 60-pixel box at the top of an empty table body ("暂无数据" unless the page says
// otherwise); the header stays above it.
class DesktopTableEmptyState final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableEmptyState)

public:
    static constexpr int boxHeight = 60;

    explicit DesktopTableEmptyState(const QString &label, QWidget *parent = nullptr);
};
