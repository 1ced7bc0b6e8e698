#pragma once

#include "features/material_issues/desktop_material_issue_list_record.h"
#include "features/material_issues/material_stock_preview_item_vo.h"
#include "shell/forms/desktop_list_form_feature.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AvMaterialIssueForm;
class AvMaterialIssueRepositories;
class DesktopMaterialIssueListController;
class DesktopShellState;
class DesktopWarehouseInController;
class DesktopWarehouseOutController;
class DesktopWorkspaceContextController;
class QWidget;
struct DesktopDestinationPageRequest;
struct DesktopMaterialIssueListPageInputs;
struct DesktopWarehouseInPageOptions;
struct DesktopWarehouseOutPageOptions;

// The material issue area's objects in one shell: the application list with its page context (over
// the av adapter in an av shell), the two long-lived form controllers the plain form tabs share, the
// create and edit dialogs (one at a time), the edit tabs of the factory domain, the form tabs'
// completion and the safety-stock question of the av outbound save.
class DesktopMaterialIssuesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialIssuesShellFeature)

public:
    static inline const QString materialIssueCode = QStringLiteral("material_issue");
    static inline const QString outboundTabId = QStringLiteral("warehouse_outbound");
    static inline const QString inboundTabId = QStringLiteral("warehouse_inbound");
    static inline const QString editTabPrefix = QStringLiteral("material_issue_edit:");

    explicit DesktopMaterialIssuesShellFeature(DesktopShellState &state);
    ~DesktopMaterialIssuesShellFeature() override;

    // Registers the module and the pages of the list and of both forms.
    static void registerModule();

    DesktopMaterialIssueListController *list() const { return m_list; }
    DesktopWorkspaceContextController *listContext() const { return m_listContext; }
    DesktopWarehouseInController *inbound() const { return m_inbound; }
    DesktopWarehouseOutController *outbound() const { return m_outbound; }
    AvMaterialIssueRepositories *avRepositories() const { return m_avRepositories.get(); }

    // What the list page is given now; `anchor` is the widget the dialogs open over.
    DesktopMaterialIssueListPageInputs listPageInputs(QWidget *anchor) const;
    // What a form tab is given: DesktopWarehouseOutPageOptions or DesktopWarehouseInPageOptions.
    template <typename Options>
    Options pageOptions(const DesktopDestinationPageRequest &request) const;

    // A new application in a dialog (both domains), or the edit of a row: a tab in the factory
    // domain, a dialog in the av domain.
    QCoro::Task<bool> openCreate(bool inbound, QWidget *context,
                                 std::optional<DesktopMaterialIssueListRow> editRow = std::nullopt);
    void openEdit(const DesktopMaterialIssueListRow &row, QWidget *context);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeSubmission(const QString &formTabId);
    // The question of an av outbound save whose rows fall below their safety stock: false without
    // asking when the right is gone; true when confirmed and the right still holds.
    QCoro::Task<bool> confirmSafetyStock(QWidget *context, QList<MaterialStockPreviewItemVo> rows,
                                         bool editing);

private:
    // After a save: the list (with `reloadList`) when its tab is open and may be entered, then the
    // stock and the ledger when the user may enter the inventory.
    void refreshAfterSave(bool reloadList);
    template <typename Controller>
    QCoro::Task<bool> runDialog(QWidget *context, std::optional<DesktopMaterialIssueListRow> editRow);
    // A warehouse controller of the direction over an av form of its own under the right (create, or
    // edit of `editId`), asking its safety-stock question over `over` (the active window when none);
    // none once the shell is gone.
    template <typename Controller>
    Controller *avController(std::function<bool()> right, std::optional<QString> editId,
                             QPointer<QWidget> over);

    std::unique_ptr<AvMaterialIssueRepositories> m_avRepositories;
    DesktopMaterialIssueListController *m_list = nullptr;
    DesktopWorkspaceContextController *m_listContext = nullptr;
    DesktopWarehouseInController *m_inbound = nullptr;
    DesktopWarehouseOutController *m_outbound = nullptr;
};
