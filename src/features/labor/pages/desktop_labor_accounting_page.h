#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_records.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/select/desktop_search_select.h"
#include "kit/time/desktop_date_picker.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class DesktopDateInput;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopTextInput;
class QLabel;

// Without a controller or a factory the page makes one over the factory repository.
struct DesktopLaborAccountingPageOptions final : DesktopFormPageOptions<DesktopLaborAccountingController>
{
};

// The labour report form: a new report, the edit of a stored one or the resubmission of a returned one
// on a workspace tab, or a new report as the content of the dialog. The user picks a project, a work day
// and a scene and types one row per person; each row's overtime shifts and amount and the report's total
// are worked out live by the controller, which also checks, builds and saves the report.
class DesktopLaborAccountingPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborAccountingPage)

public:
    using Mode = DesktopFormMode;
    static inline const QString subject = QStringLiteral("用工核算");

    explicit DesktopLaborAccountingPage(DesktopLaborAccountingPageOptions options, QWidget *parent = nullptr);
    ~DesktopLaborAccountingPage() override;

    Mode mode() const;
    DesktopLaborAccountingController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    DesktopFormFrame *frame() const { return m_frame; }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // A save or a resubmission runs.
    bool isBusy() const;
    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &loadError() const { return m_load.error(); }
    const std::optional<LaborReportSubmitBo> &storedReport() const { return m_stored; }
    const std::optional<DesktopLaborProject> &project() const { return m_project; }
    const std::optional<DesktopLaborOption> &scene() const { return m_scene; }
    const std::optional<QDate> &workDate() const { return m_workDate; }
    QString remark() const { return m_remark; }
    const QList<DesktopLaborFormRow> &rows() const;
    // The projects the latest search found, and its state.
    const QList<DesktopLaborProject> &projectResults() const;
    bool isSearchingProjects() const { return m_search.isLoading(); }
    bool projectSearchFailed() const { return m_search.error().has_value(); }
    // What the footer shows ("合计：713.00").
    QString totalText() const;

    // Entry points of the controls (tests drive them as a user would).
    void chooseProject(const DesktopLaborProject &project);
    void chooseScene(const DesktopLaborOption &scene);
    void chooseWorkDate(const QDate &date);
    void setRemark(const QString &text);
    void addRow();
    void removeRow(int row);
    void setRowName(int row, const QString &text);
    void chooseRowWorkType(int row, const DesktopLaborOption &option);
    void chooseRowEmploymentType(int row, const DesktopLaborOption &option);
    void chooseRowSkillLevel(int row, const DesktopLaborOption &option);
    void setRowNormalShifts(int row, const QString &text);
    void setRowOvertimeHours(int row, const QString &text);
    void setRowUnitPrice(int row, const QString &text);
    void setRowRemark(int row, const QString &text);
    // Searches the projects as the project select does while the user types.
    void searchProjects(const QString &keyword);
    // What the date picker opens with: "选择用工日期", the chosen day (else today), 2000-01-01 to today.
    DesktopDatePickerOptions datePickerOptions() const;
    void openDatePicker();
    void requestSubmit();
    void requestReload();

private:
    struct Row
    {
        int key = 0;
        DesktopLaborFormRow values;
    };
    struct RowCells
    {
        DesktopTextInput *name = nullptr;
        DesktopOptionSelect<DesktopLaborOption> *workType = nullptr;
        DesktopOptionSelect<DesktopLaborOption> *employmentType = nullptr;
        DesktopOptionSelect<DesktopLaborOption> *skillLevel = nullptr;
        DesktopTextInput *normalShifts = nullptr;
        DesktopTextInput *overtimeHours = nullptr;
        QLabel *overtimeShifts = nullptr;
        DesktopTextInput *unitPrice = nullptr;
        QLabel *amount = nullptr;
        DesktopTextInput *remark = nullptr;
    };

    void build();
    QWidget *buildForm();
    RowCells makeCells(int key);
    QList<QWidget *> cellsOf(const RowCells &cells) const;
    int indexOfKey(int key) const;
    Row newRow();
    void fill(const LaborReportSubmitBo &stored);
    bool permitted() const;
    bool isLoadingView() const;
    std::optional<QString> failureView() const;
    void refresh();
    void refreshRows(bool busy);
    void editRow(int row, const std::function<void(DesktopLaborFormRow &)> &edit);
    QList<DesktopLaborLine> lines() const;

    static QCoro::Task<void> load(QPointer<DesktopLaborAccountingPage> self, bool force);
    static QCoro::Task<void> search(QPointer<DesktopLaborAccountingPage> self, QString keyword);
    static QCoro::Task<void> pickDate(QPointer<DesktopLaborAccountingPage> self);
    // The options, then the stored report (none for a new one); dropped once `current` no longer holds.
    static QCoro::Task<std::optional<LaborReportSubmitBo>>
    fetch(QPointer<DesktopLaborAccountingController> controller, QString businessId, bool force,
          std::function<bool()> current);

    DesktopLaborAccountingPageOptions m_options;
    QPointer<DesktopLaborAccountingController> m_controller;
    bool m_ownsController = false;
    bool m_refreshing = false;

    QString m_remark;
    QList<Row> m_rows;
    mutable QList<DesktopLaborFormRow> m_rowValues;
    int m_nextRowKey = 0;
    std::optional<DesktopLaborProject> m_project;
    std::optional<DesktopLaborOption> m_scene;
    std::optional<QDate> m_workDate;
    std::optional<LaborReportSubmitBo> m_stored;
    // The projects the latest search found.
    DesktopLatestLoad<QList<DesktopLaborProject>> m_search;
    // What the form opens with: the options and, for an edit or a resubmission, the stored report.
    DesktopLatestLoad<std::optional<LaborReportSubmitBo>> m_load;
    bool m_datePickerOpen = false;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopFormHeaderButtons m_headerButtons;
    DesktopSearchSelect<DesktopLaborProject> *m_projectSelect = nullptr;
    DesktopReadonlyInput *m_clientName = nullptr;
    DesktopReadonlyInput *m_clientPrincipal = nullptr;
    DesktopReadonlyInput *m_projectManager = nullptr;
    DesktopReadonlyInput *m_establishDate = nullptr;
    DesktopReadonlyInput *m_entryDate = nullptr;
    DesktopReadonlyInput *m_exitDate = nullptr;
    DesktopDateInput *m_dateInput = nullptr;
    DesktopOptionSelect<DesktopLaborOption> *m_sceneSelect = nullptr;
    DesktopTextInput *m_remarkInput = nullptr;
    std::unique_ptr<DesktopFormLineItems<RowCells>> m_items;
};
