#pragma once

#include "core/change_notifier.h"
#include "core/export/desktop_list_export.h"
#include "core/files/desktop_file_choosers.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>

// The export of a base-data page, one per page: the progress text and the cancel request while it
// runs, the built workbook kept until it is saved, and the failure text behind "重试导出", whose retry
// repeats only the save while a workbook is kept.
class DesktopBaseDataExport final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBaseDataExport)

public:
    // Reads the list and builds the workbook; none when the cancel query said yes.
    using Build = std::function<QCoro::Task<std::optional<QByteArray>>(
        DesktopListExport::CancelQuery isCancelled, DesktopListExport::Progress onProgress)>;

    enum class Outcome
    {
        // A file was written: the page shows the list name and "已导出".
        saved,
        // Nothing to show: cancelled, access lost, already running, dismissed or failed (see failureText).
        ended,
    };

    static inline const QString saving = QStringLiteral("正在保存");
    static inline const QString failurePrefix = QStringLiteral("导出失败：");
    static inline const QString retryAction = QStringLiteral("重试导出");

    // The text after "导出失败：" for a failure; the user message unless replaced.
    // Asked, with the failure's text, once the workbook could not be written: true writes the same
    // bytes again (the list is not read again).
    using SaveRetry = std::function<QCoro::Task<bool>(QString failure)>;

    explicit DesktopBaseDataExport(QString listName, QObject *parent = nullptr);

    void setFailureText(std::function<QString(std::exception_ptr failure)> failureText);
    // A failed write asks `ask` instead of ending with its failure; the progress then keeps its last
    // count while the file is written (no "正在保存"). A failed read still ends with its failure.
    void setSaveRetry(SaveRetry ask);

    const QString &listName() const { return m_listName; }
    bool isRunning() const { return m_running; }
    bool isCancelRequested() const { return m_cancelRequested; }
    // "正在导出", "已读取 n / total 条", then "正在保存"; empty while nothing runs.
    const QString &progressText() const { return m_progressText; }
    // "导出失败：" and the failure's message, until the next export or a drop.
    const std::optional<QString> &failureText() const { return m_failureText; }
    bool hasKeptWorkbook() const { return m_kept.has_value(); }

    // Runs unless an export runs or mayExport says no. With retrySave and a kept workbook only the
    // save is repeated; otherwise the list is read again. mayExport is asked again after every step:
    // once it says no, the export ends without a message.
    QCoro::Task<Outcome> run(Build build, std::function<bool()> mayExport, DesktopSaveLocationChooser chooser,
                             bool retrySave = false);
    // "取消导出": the running export ends without a message; a kept workbook is dropped.
    void cancel();
    // Lost access or the page closing: cancels and forgets the kept workbook and the failure.
    void drop();

private:
    static QCoro::Task<Outcome> runSteps(QPointer<DesktopBaseDataExport> self, Build build,
                                         std::function<bool()> mayExport, DesktopSaveLocationChooser chooser,
                                         bool retrySave);

    QString failureTextOf(std::exception_ptr failure) const;

    QString m_listName;
    std::function<QString(std::exception_ptr failure)> m_failureTextOf;
    SaveRetry m_saveRetry;
    bool m_running = false;
    bool m_cancelRequested = false;
    QString m_progressText;
    std::optional<QString> m_failureText;
    std::optional<QByteArray> m_kept;
};
