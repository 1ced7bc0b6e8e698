#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/list/desktop_list_controller_base.h"
#include "features/dashboards/offset/av_offset_dashboard_repository.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <optional>

// What the offset dashboard shows for the life of an av shell: the applied filter with its summary
// and both whole source lists, one page of recorded offsets, one offset's detail, and the saves of new
// and returned offsets. Four busy flags run apart; only the latest load of each kind changes the state
// (the summary and both lists count as one load), and nothing changes after dispose. Failures are kept
// as their text form; a save's failure is its save error and the save answers nothing.
class AvOffsetDashboardController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvOffsetDashboardController)

public:
    explicit AvOffsetDashboardController(AvOffsetDashboardRepository repository, QObject *parent = nullptr);
    ~AvOffsetDashboardController() override;

    const AvOffsetQuery &filter() const { return m_filter; }
    const std::optional<AvOffsetSummary> &summary() const { return m_summary; }
    const QList<AvOffsetProject> &projects() const { return m_projects; }
    const QList<AvOffsetPayable> &payables() const { return m_payables; }
    const QList<AvOffsetRecord> &records() const;
    int recordsPage() const { return m_recordsPage; }
    qint64 recordsTotal() const { return m_records.value() ? m_records.value()->total : 0; }
    const std::optional<AvOffsetRecord> &detail() const { return m_detail.value(); }
    bool isLoading() const { return m_loading; }
    bool isRecordsLoading() const { return m_records.isLoading(); }
    bool isDetailLoading() const { return m_detail.isLoading(); }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<QString> &recordsError() const { return m_records.error(); }
    const std::optional<QString> &detailError() const { return m_detail.error(); }
    const std::optional<QString> &saveError() const { return m_saveError; }
    bool isDisposed() const { return m_disposed; }

    // The summary and both lists of the filter (the applied one without it), read together.
    QCoro::Task<void> load(std::optional<AvOffsetQuery> filter = std::nullopt);
    QCoro::Task<void> loadRecords(int page = 1);
    QCoro::Task<void> loadDetail(QString offsetId);
    // The saved offset's id, or none when the save did not run or failed; a successful save reloads
    // the dashboard and the records page held at that moment.
    QCoro::Task<std::optional<QString>> update(AvOffsetUpdateCommand command);
    QCoro::Task<std::optional<QString>> submit(AvOffsetSubmitCommand command);

    void dispose() override;

private:
    static QCoro::Task<void> runLoad(QPointer<AvOffsetDashboardController> self);
    static QCoro::Task<void> runRecords(QPointer<AvOffsetDashboardController> self, int page);
    static QCoro::Task<void> runDetail(QPointer<AvOffsetDashboardController> self, QString offsetId);
    static QCoro::Task<std::optional<QString>> runSave(QPointer<AvOffsetDashboardController> self,
                                                       std::optional<AvOffsetUpdateCommand> update,
                                                       AvOffsetSubmitCommand submit);

    AvOffsetDashboardRepository m_repository;
    AvOffsetQuery m_filter;
    std::optional<AvOffsetSummary> m_summary;
    QList<AvOffsetProject> m_projects;
    QList<AvOffsetPayable> m_payables;
    DesktopLatestLoad<AvOffsetPage<AvOffsetRecord>> m_records;
    int m_recordsPage = 1;
    DesktopLatestLoad<AvOffsetRecord> m_detail;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_saveError;
    DesktopRequestStamp m_loadStamp;
    bool m_disposed = false;
};
