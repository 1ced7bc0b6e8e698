#pragma once

#include "features/workers/worker_management_attendance.h"
#include "features/workers/worker_management_report_generation_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFormFrame;
class DesktopTextInput;
class DesktopWorkerReportGenerationController;
template <typename T>
class DesktopOptionSelect;
class QLabel;
class QVBoxLayout;

// The labour report the service proposes for ticked attendance records, in a form dialog: the
// project's facts, the scene and remark, and one row per person whose name, shifts, overtime hours,
// unit price and remark the user may change before it goes for approval. Amounts are the service's;
// the page computes none. It owns its generation controller for the life of the dialog.
class DesktopWorkerReportPreviewPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerReportPreviewPage)

public:
    using Reload = WorkerManagementReportGenerationController::Reload;
    // Makes the page's controller; one over the factory routes without it.
    using ControllerFactory = std::function<DesktopWorkerReportGenerationController *()>;

    // The five texts of a row the user edits, by these keys.
    static const QStringList &editableKeys();

    // `close` ends the dialog with its result; it starts loading at once.
    DesktopWorkerReportPreviewPage(QList<WorkerManagementAttendance> selected, Reload reload,
                                   ControllerFactory factory, std::function<void(bool)> close,
                                   QWidget *parent = nullptr);
    ~DesktopWorkerReportPreviewPage() override;

    DesktopWorkerReportGenerationController *controller() const { return m_controller; }
    DesktopFormFrame *frame() const { return m_frame; }
    const QString &sceneType() const { return m_sceneType; }
    void chooseScene(const QString &sceneType);
    DesktopTextInput *remarkInput() const { return m_remark; }
    DesktopOptionSelect<QString> *sceneSelect() const { return m_scene; }
    // The text field of a row's editable column, once the preview shows.
    DesktopTextInput *rowInput(int row, const QString &key) const;
    // The label of a scene: "工人打卡" for the clock-in scene, else its dictionary label or itself.
    QString sceneLabel(const QString &value) const;
    // The scene choices: the chosen one first, then the dictionary's, each once.
    QStringList sceneChoices() const;

    // The confirm: the report with the typed rows, sent for approval.
    void submit();

private:
    void changed();
    void rebuildForm();
    void syncBusy();
    QWidget *buildForm();
    static QCoro::Task<void> runSubmit(QPointer<DesktopWorkerReportPreviewPage> self,
                                       WorkerManagementLaborReport report);

    QList<WorkerManagementAttendance> m_selected;
    Reload m_reload;
    std::function<void(bool)> m_close;
    DesktopWorkerReportGenerationController *m_controller = nullptr;
    bool m_sceneChosen = false;
    QString m_sceneType;
    QString m_remarkText;
    // By row index: the five editable texts.
    QHash<int, QHash<QString, QString>> m_drafts;
    // The report the form was built for; the form is built again only for another one.
    std::optional<QString> m_shownFor;
    bool m_submitting = false;

    DesktopFormFrame *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_form = nullptr;
    DesktopTextInput *m_remark = nullptr;
    DesktopOptionSelect<QString> *m_scene = nullptr;
    QLabel *m_total = nullptr;
    QHash<QString, DesktopTextInput *> m_inputs;
};

// Shows the page for the ticked records over `context`; true once a report was generated (or found
// submitted after an uncertain send), false when closed.
QCoro::Task<bool>
showDesktopWorkerReportPreviewPage(QWidget *context, QList<WorkerManagementAttendance> selected,
                                   DesktopWorkerReportPreviewPage::Reload reload,
                                   DesktopWorkerReportPreviewPage::ControllerFactory factory = {});
