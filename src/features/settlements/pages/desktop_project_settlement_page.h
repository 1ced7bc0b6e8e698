#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/settlement_figures.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "shell/forms/desktop_form_attachments.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class AttachmentListModel;
template <typename Option>
struct DesktopFormChooser;
class DesktopModalDialog;
class DesktopSelectInput;
class DesktopTextInput;

// Without a controller or a factory the page makes a factory one.
struct DesktopProjectSettlementPageOptions final : DesktopFormPageOptions<DesktopProjectSettlementController>
{
};

// The kinds of cost that may carry evidence files, in the order the form lists and checks them.
enum class DesktopSettlementEvidenceKind
{
    labor,
    material,
    other
};

// One line of the bonus split as the form holds it: the amount as typed and the chosen user.
struct DesktopSettlementBonusLine
{
    QString amount;
    std::optional<DesktopSettlementUser> user;

    friend bool operator==(const DesktopSettlementBonusLine &left, const DesktopSettlementBonusLine &right)
    {
        return left.amount == right.amount &&
               (left.user ? right.user && left.user->userId == right.user->userId : !right.user);
    }
};

// The settlement form (项目结算): a new settlement in the create dialog, an edit or a resubmission on a
// workspace tab. The page holds what the user typed and chose; the controller holds the tenant's cost
// modes, the options, the project's figures and the saves. Every figure is exact.
class DesktopProjectSettlementPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectSettlementPage)

public:
    using Mode = DesktopFormMode;
    using EvidenceKind = DesktopSettlementEvidenceKind;
    enum class TypedField
    {
        receivable,
        labor,
        material,
        other,
        remark
    };

    explicit DesktopProjectSettlementPage(DesktopProjectSettlementPageOptions options,
                                          QWidget *parent = nullptr);
    ~DesktopProjectSettlementPage() override;

    Mode mode() const;
    DesktopProjectSettlementController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    DesktopFormFrame *frame() const { return m_frame; }
    // A save or a resubmission runs: nothing is chosen, and a dialog stays open.
    bool isBusy() const;
    // A chooser is open, or reads what it offers.
    bool isPicking() const { return m_picking; }
    // The stored record an edit or a resubmission shows has loaded (always for a new one).
    bool hasStoredRecord() const;
    AttachmentListModel *evidence(EvidenceKind kind) const;
    // Whether the kind takes files for the tenant, and whether any kind does.
    bool takesEvidence(EvidenceKind kind) const;
    bool hasEvidenceSection() const;

    SettlementFigures figures() const;
    // The first problem of the form as it stands, in the order the form checks; none when it may be sent.
    std::optional<QString> validate() const;
    const std::optional<DesktopSettlementProject> &selectedProject() const { return *m_project; }
    const std::optional<DesktopSettlementRatio> &bonusRatio() const { return *m_bonusRatio; }
    const std::optional<DesktopSettlementRatio> &allocatedRatio() const { return *m_allocatedRatio; }
    const std::optional<QDate> &settlementDate() const { return *m_date; }
    QList<DesktopSettlementBonusLine> bonusLines() const;
    QString typedText(TypedField field) const;

    // Entry points of the controls (tests drive them as a user would).
    void type(TypedField field, const QString &text);
    void openProjectPicker();
    void chooseProject(const DesktopSettlementProject &project);
    void chooseDate(const QDate &date);
    void openAllocatedRatios();
    void chooseAllocatedRatio(const DesktopSettlementRatio &ratio);
    void openBonusRatios();
    void chooseBonusRatio(const DesktopSettlementRatio &ratio);
    void addBonusLine();
    void removeBonusLine(int index);
    void openBonusUsers(int index);
    void chooseBonusUser(int index, const DesktopSettlementUser &user);
    void typeBonusAmount(int index, const QString &text);
    // The detail dialog of an automatic cost ("labor", "material", "payment", "reimbursement",
    // "cost_entry").
    void openCostDetail(const QString &costType);
    void browseEvidence(EvidenceKind kind);
    void addEvidence(EvidenceKind kind, const QList<DesktopPickedLocalFile> &files);
    void retryEvidence(EvidenceKind kind);
    void removeEvidence(EvidenceKind kind, const QString &id);
    void requestSubmit();
    void requestReload();

private:
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;
    using BonusRows = DesktopFormRows<DesktopSettlementBonusLine>;
    struct BonusCells
    {
        DesktopSelectInput *user = nullptr;
        DesktopTextInput *amount = nullptr;
    };

    void build();
    QWidget *buildProjectSection();
    QWidget *buildSettlementSection();
    QList<QWidget *> buildCostField(const QString &name, const QString &label, const QString &costType,
                                    std::optional<TypedField> typed,
                                    DesktopSettlementCostMode (*modeOf)(const DesktopSettlementCapability &),
                                    Decimal (DesktopProjectSettlementController::*service)() const);
    QWidget *buildBonusSection();
    QWidget *buildPreviewSection();
    QWidget *buildEvidenceSection();
    QWidget *buildRemarkSection();
    BonusCells makeBonusCells(int key);
    void bindFrame();
    DesktopFormAttachmentsSpec evidenceSpec();
    AttachmentListModel *makeEvidence(EvidenceKind kind);

    DesktopSettlementCapability capability() const;
    bool canChoose() const;
    bool permitted() const;
    // Follows the controller: the first offered ratios are taken while none is chosen, the bonus goes
    // with the tenant's bonus part.
    void followController();
    // The bonus lines go once there is no bonus to split.
    void dropBonusLinesWithoutBonus();
    void clearBonusLines();
    void fill(const SettlementResubmitData &data);
    // What the form holds, as the controller builds the payload from it.
    SettlementDraftValues draftValues() const;
    QCoro::Task<void> load(bool force);
    QCoro::Task<void> loadStored(QString id);
    // A chooser step over the page's controller, its notices and picking mark.
    template <typename Option>
    DesktopFormChooser<Option> makeChooser();
    QCoro::Task<void> pickProject();
    QCoro::Task<void> selectChosen(DesktopSettlementProject project);
    QCoro::Task<void> pickRatio(bool bonus);
    QCoro::Task<void> pickBonusUser(int key);
    QCoro::Task<bool> confirmSubmission();

    DesktopProjectSettlementPageOptions m_options;
    QPointer<DesktopProjectSettlementController> m_controller;
    bool m_ownsController = false;
    DesktopFormBinding m_binding;
    DesktopFormValue<QString> m_receivable;
    DesktopFormValue<QString> m_labor;
    DesktopFormValue<QString> m_material;
    DesktopFormValue<QString> m_other;
    DesktopFormValue<QString> m_remark;
    DesktopFormValue<std::optional<DesktopSettlementProject>> m_project;
    DesktopFormValue<std::optional<QDate>> m_date;
    DesktopFormValue<std::optional<DesktopSettlementRatio>> m_bonusRatio;
    DesktopFormValue<std::optional<DesktopSettlementRatio>> m_allocatedRatio;
    BonusRows m_bonusRows;
    DesktopLatestLoad<SettlementResubmitData> m_stored;
    // The evidence files under their kinds' names.
    DesktopFormAttachments m_evidence;
    // The project picker, a ratio picker or a user picker is open.
    bool m_picking = false;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopFormHeaderButtons m_headerButtons;
    std::unique_ptr<DesktopFormLineItems<BonusCells>> m_bonusItems;
};
