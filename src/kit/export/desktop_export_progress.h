#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopButton;
class DesktopListExportRun;
class QLabel;

// The tool bar's part of a running list export: the progress text and the "取消导出" button. Hidden
// while no export runs.
class DesktopExportProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExportProgress)

public:
    explicit DesktopExportProgress(DesktopListExportRun *run, QWidget *parent = nullptr);

    // Shown only while an export runs, whoever shows it (tool bars show all their controls).
    void setVisible(bool visible) override;

private:
    void sync();

    QPointer<DesktopListExportRun> m_run;
    QLabel *m_text = nullptr;
    DesktopButton *m_cancel = nullptr;
};
