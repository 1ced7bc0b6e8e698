#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/material_issues/desktop_warehouse_form_rows.h"
#include "features/material_issues/desktop_warehouse_records.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DesktopErrorNotice;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopTextInput;
class DesktopWarehouseFormController;
class QLabel;

// What sets the outbound and the inbound form apart, apart from their controllers: names, texts and
// the few places where their behaviour differs.
struct DesktopWarehouseFormSpec
{
    // The object-name stem ("warehouse-out").
    QString stem;
    // "出库申请" / "入库申请": the mode texts of the header, the primary button and the success notice.
    QString subject;
    QString dialogCreateTitle;
    QString dialogEditTitle;
    QString createTitle;
    QString createSubtitle;
    QString editSubtitle;
    QString resubmitSubtitle;
    QString closeTooltip;
    QString loadingText;
    QString operationLabel;
    // A warning line under the operation type; none without it.
    QString hint;
    QString addLabel;
    QString noEditRight;
    // The inbound table shows what may still be returned.
    bool returnableColumn = false;
    // Inbound: the loading view from the start in every mode, and the load failure before the option
    // failure; outbound: loading only for a record or while no project options are held yet.
    bool loadsFromStart = false;
    // Inbound: the primary button also asks the submit check on the tab; outbound asks it only in the
    // dialog and refuses a press with a notice on the tab.
    bool primaryAsksSubmitCheck = false;
    // Inbound: choosing the project already chosen keeps the rows.
    bool sameProjectKeepsRows = false;
};

// What the outbound and inbound form pages share: the frame (tab or dialog), the project picker, the
// project fields, the line items with their amounts, the remark, the stamped load of the options and of
// a stored application, and the save in its three modes. A page supplies its controller's calls and
// its line source (the material options or the project's returnable materials).
class DesktopWarehouseFormPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseFormPage)

public:
    struct Common
    {
        bool asDialog = false;
        std::function<bool()> canSubmit;
        std::shared_ptr<DesktopFormResubmission> resubmit;
        std::optional<QString> editBusinessId;
        std::function<void()> onCancel;
        std::function<void()> onSubmitted;
        std::function<void()> onMaybeSaved;
    };
    template <typename Controller>
    static Common commonOf(const DesktopFormPageOptions<Controller> &options)
    {
        return {options.asDialog, options.canSubmit,   options.resubmit,    options.editBusinessId,
                options.onCancel, options.onSubmitted, options.onMaybeSaved};
    }

    // The page's controller: the caller's, else one it makes and owns.
    struct Made
    {
        DesktopWarehouseFormController *controller = nullptr;
        bool owned = false;
    };
    template <typename Controller>
    static Made controllerOf(const DesktopFormPageOptions<Controller> &options)
    {
        Made made;
        made.controller = desktopFormPageController(options, made.owned);
        return made;
    }

    ~DesktopWarehouseFormPage() override;

    DesktopFormMode mode() const;
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    DesktopFormFrame *frame() const { return m_frame; }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    bool isEditLoading() const { return m_load.isLoading() && opensWithLoad(); }
    // The load started last has ended (options, profile and any stored application read or failed).
    bool isLoaded() const { return m_load.latest() > 0 && !m_load.isLoading(); }
    const std::optional<QString> &loadError() const { return m_load.error(); }
    const std::optional<MaterialIssueBo> &storedRecord() const { return m_stored; }
    const std::optional<DesktopWarehouseProject> &project() const { return *m_project; }
    const QList<DesktopWarehouseFormRow> &rows() const { return *m_rows; }
    QString remark() const { return *m_remark; }
    // A save or a resubmission runs.
    bool isBusy() const;
    // What the body shows: the loading view, a failure or the form.
    bool isShowingForm() const { return m_frame->isShowingForm(); }

    // Entry points of the controls (tests drive them as a user would).
    void chooseProject(const DesktopWarehouseProject &project);
    void setRowQuantity(int row, const QString &text);
    void setRowRemark(int row, const QString &text);
    void setRemark(const QString &text);
    void removeRow(int row);
    void requestSubmit();
    void requestReload();
    void openProjectPicker();
    void openMaterialPicker();

protected:
    DesktopWarehouseFormPage(DesktopWarehouseFormSpec spec, Common common, Made made, QWidget *parent);

    // Builds the page and starts the first load; the derived page calls it once it is made.
    void start();

    DesktopWarehouseFormController *formController() const { return m_controller; }
    bool ownsFormController() const { return m_ownsController; }
    const DesktopWarehouseFormSpec &spec() const { return m_spec; }
    void setErrorNotice(const std::optional<QString> &message);
    // The picked materials become the rows (see DesktopWarehouseFormRules::replaceRows).
    void applyPicks(const QList<DesktopWarehouseFormPick> &picks);

    // The controller's option loads.
    virtual QCoro::Task<void> initializeController() = 0;
    // The line source: loading, its failure with a retry above the table.
    virtual bool isLoadingLines() const = 0;
    virtual std::optional<QString> linesError() const = 0;
    // Opens the page's material picker.
    virtual QCoro::Task<void> pickMaterials() = 0;
    virtual DesktopWarehouseFormChecks checks() const = 0;
    virtual DesktopWarehouseDraft draft() const = 0;
    // The line a stored application's line becomes, its quantity and remark unset.
    virtual DesktopWarehouseFormRow lineOf(const MaterialIssueItemBo &item) const = 0;
    // Runs after a stored application loaded and before it fills the form: the inbound form reads the
    // project's returnable materials; a text is a failure to load.
    virtual QCoro::Task<std::optional<QString>> beforeFill(MaterialIssueBo stored);
    // The load failure shown for a failed read of the stored application.
    virtual QString loadFailureText(std::exception_ptr failure) const = 0;
    // After the user chose another project (or the same one where that empties the rows).
    virtual QCoro::Task<void> projectChosen(DesktopWarehouseProject project);

private:
    struct RowCells
    {
        QLabel *name = nullptr;
        QLabel *type = nullptr;
        QLabel *unit = nullptr;
        QLabel *available = nullptr;
        DesktopTextInput *quantity = nullptr;
        QLabel *price = nullptr;
        QLabel *subtotal = nullptr;
        DesktopTextInput *remark = nullptr;
    };

    void build();
    QWidget *buildForm();
    // Binds the frame and the controls to the page's state, once the frame is there.
    void bind();
    RowCells makeCells(int key);
    QList<QWidget *> cellsOf(const RowCells &cells) const;
    int indexOfKey(int key) const;
    bool isLoadingView() const;
    std::optional<QString> failureView() const;
    bool permitted() const;
    void fill(const MaterialIssueBo &stored);
    // The rows as `step` changes them; the caller shows them.
    void changeRows(const std::function<void(QList<DesktopWarehouseFormRow> &)> &step);
    DesktopWarehouseProject projectOf(const MaterialIssueBo &stored) const;
    // The page opens on the loading view: it reads a stored application, or its options first.
    bool opensWithLoad() const;

    static QCoro::Task<void> load(QPointer<DesktopWarehouseFormPage> self);
    static QCoro::Task<void> pickProject(QPointer<DesktopWarehouseFormPage> self);
    static QCoro::Task<void> runMaterialPicker(QPointer<DesktopWarehouseFormPage> self,
                                               QCoro::Task<void> picking);
    static QCoro::Task<void> runProjectChoice(QPointer<DesktopWarehouseFormPage> self,
                                              DesktopWarehouseProject project);

    DesktopWarehouseFormSpec m_spec;
    Common m_common;
    QPointer<DesktopWarehouseFormController> m_controller;
    bool m_ownsController = false;
    DesktopFormBinding m_binding;

    // The form's values, shown by the binding.
    DesktopFormValue<std::optional<DesktopWarehouseProject>> m_project;
    DesktopFormValue<QList<DesktopWarehouseFormRow>> m_rows;
    int m_nextRowKey = 0;
    DesktopFormValue<QString> m_remark;
    std::optional<MaterialIssueBo> m_stored;
    // The options and any stored application, read as the page opens and on a reload.
    DesktopLatestLoad<std::optional<MaterialIssueBo>> m_load;
    bool m_pickerOpen = false;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopFormHeaderButtons m_headerButtons;
    DesktopSelectInput *m_projectInput = nullptr;
    DesktopReadonlyInput *m_clientName = nullptr;
    DesktopReadonlyInput *m_clientPrincipal = nullptr;
    DesktopReadonlyInput *m_projectManager = nullptr;
    DesktopReadonlyInput *m_applicant = nullptr;
    DesktopErrorNotice *m_linesError = nullptr;
    std::unique_ptr<DesktopFormLineItems<RowCells>> m_items;
    DesktopTextInput *m_remarkInput = nullptr;
};
