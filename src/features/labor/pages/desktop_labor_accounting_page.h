#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_records.h"
#include "kit/forms/desktop_form_binding.h"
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

    Mode mode() const { return desktopFormMode(m_options); }
    DesktopLaborAccountingController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    DesktopFormFrame *frame() const { return m_frame; }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // A save or a resubmission runs.
    bool isBusy() const { return desktopFormSaving(m_options, m_controller); }
    bool isLoading() const { return m_load.isLoading(); }
    const std::optional<QString> &loadError() const { return m_load.error(); }
    const std::optional<LaborReportSubmitBo> &storedReport() const { return m_stored; }
    const std::optional<DesktopLaborProject> &project() const { return *m_project; }
    const std::optional<DesktopLaborOption> &scene() const { return *m_scene; }
    const std::optional<QDate> &workDate() const { return *m_workDate; }
    QString remark() const { return *m_remark; }
    const QList<DesktopLaborFormRow> &rows() const { return m_rowValues = m_rows.values(); }
    // The projects the latest search found, and its state.
    QList<DesktopLaborProject> projectResults() const
    {
        return m_search.value().value_or(QList<DesktopLaborProject>());
    }
    bool isSearchingProjects() const { return m_search.isLoading(); }
    bool projectSearchFailed() const { return m_search.error().has_value(); }
    // What the footer shows ("合计：713.00").
    QString totalText() const;

    // The edits the controls make (tests drive them as a user would), each the bound value's own.
    void chooseProject(const DesktopLaborProject &project) { m_project.edit(project); }
    void chooseScene(const DesktopLaborOption &scene) { m_scene.edit(scene); }
    void chooseWorkDate(const QDate &date) { m_workDate.edit(date); }
    void setRemark(const QString &text) { m_remark.edit(text); }
    void addRow();
    void removeRow(int row);
    void setRowName(int row, const QString &text)
    {
        m_rows.edit(row, &DesktopLaborFormRow::userName, text, true);
    }
    void chooseRowWorkType(int row, const DesktopLaborOption &option)
    {
        m_rows.edit(row, &DesktopLaborFormRow::workType, option, false);
    }
    void chooseRowEmploymentType(int row, const DesktopLaborOption &option)
    {
        m_rows.edit(row, &DesktopLaborFormRow::employmentType, option, false);
    }
    void chooseRowSkillLevel(int row, const DesktopLaborOption &option)
    {
        m_rows.edit(row, &DesktopLaborFormRow::skillLevel, option, false);
    }
    // What the number cells refuse never reaches the row, from the keyboard or from a caller.
    void setRowNormalShifts(int row, const QString &text)
    {
        typeNumber(row, &DesktopLaborFormRow::normalShiftCount, text);
    }
    void setRowOvertimeHours(int row, const QString &text)
    {
        typeNumber(row, &DesktopLaborFormRow::overtimeHours, text);
    }
    void setRowUnitPrice(int row, const QString &text)
    {
        typeNumber(row, &DesktopLaborFormRow::unitPrice, text);
    }
    void setRowRemark(int row, const QString &text)
    {
        m_rows.edit(row, &DesktopLaborFormRow::remark, text, true);
    }
    // Searches the projects as the project select does while the user types.
    void searchProjects(const QString &keyword);
    // What the date picker opens with: "选择用工日期", the chosen day (else today), 2000-01-01 to today.
    DesktopDatePickerOptions datePickerOptions() const;
    void requestSubmit();
    void requestReload();

private:
    void build();
    QWidget *buildForm();
    // A row's cells in column order, each bound to the row of its key.
    QList<QWidget *> makeCells(int key);
    void bindFrame();
    bool permitted() const { return desktopFormPermitted(m_options); }
    bool isLoadingView() const;
    std::optional<QString> failureView() const;
    void typeNumber(int row, QString DesktopLaborFormRow::*member, const QString &text);
    QList<DesktopLaborLine> lines() const;
    // What the form holds, as the controller builds the report from it; only once the checks pass.
    DesktopLaborDraftValues draftValues() const;

    static QCoro::Task<void> load(QPointer<DesktopLaborAccountingPage> self, bool force);
    static QCoro::Task<void> search(QPointer<DesktopLaborAccountingPage> self, QString keyword);
    // The options, then the stored report (none for a new one); dropped once `current` no longer holds.
    static QCoro::Task<std::optional<LaborReportSubmitBo>>
    fetch(QPointer<DesktopLaborAccountingController> controller, QString businessId, bool force,
          std::function<bool()> current);

    DesktopLaborAccountingPageOptions m_options;
    QPointer<DesktopLaborAccountingController> m_controller;
    bool m_ownsController = false;

    DesktopFormBinding m_binding;
    DesktopFormValue<QString> m_remark;
    DesktopFormRows<DesktopLaborFormRow> m_rows;
    mutable QList<DesktopLaborFormRow> m_rowValues;
    DesktopFormValue<std::optional<DesktopLaborProject>> m_project;
    DesktopFormValue<std::optional<DesktopLaborOption>> m_scene;
    DesktopFormValue<std::optional<QDate>> m_workDate;
    std::optional<LaborReportSubmitBo> m_stored;
    // The projects the latest search found.
    DesktopLatestLoad<QList<DesktopLaborProject>> m_search;
    // What the form opens with: the options and, for an edit or a resubmission, the stored report.
    DesktopLatestLoad<std::optional<LaborReportSubmitBo>> m_load;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopFormHeaderButtons m_headerButtons;
    DesktopDateInput *m_dateInput = nullptr;
    std::unique_ptr<DesktopFormLineItems<QList<QWidget *>>> m_items;
};
