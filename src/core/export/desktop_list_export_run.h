#pragma once

#include "core/change_notifier.h"

#include <QtCore/QString>

// The state a list page shows while one of its exports runs: the progress text and the cancel
// request behind its "取消导出" button. One per page; reused by every export of that page.
class DesktopListExportRun final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListExportRun)

public:
    using ChangeNotifier::ChangeNotifier;

    bool isRunning() const { return m_running; }
    bool isCancelRequested() const { return m_cancelRequested; }
    // "正在导出", then "已读取 n / total 条", and "正在取消" once a cancel was asked for (unless the
    // run keeps its text on cancel).
    const QString &progressText() const { return m_progressText; }

    // True: a cancel only sets the request and the progress text stays as it was, for lists whose
    // exports show no cancelling state. Kept across exports.
    void setKeepsTextOnCancel(bool keeps) { m_keepsTextOnCancel = keeps; }
    bool keepsTextOnCancel() const { return m_keepsTextOnCancel; }

    // False when an export runs already.
    bool begin();
    void reportProgress(qint64 rowsRead, qint64 total);
    void requestCancel();
    void finish();

private:
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_keepsTextOnCancel = false;
    QString m_progressText;
};
