#pragma once

#include "features/invoices/desktop_invoice_apply_controller.h"
#include "kit/select/desktop_search_select.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopSelectInput;

// The project picker of one related-project row: it searches the projects of the chosen customer
// profile while the user types and keeps only the answer to the latest search. Without a profile it
// searches nothing and reports the missing profile instead. The chosen project lives in the form's row.
class InvoiceProjectSelect final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceProjectSelect)

public:
    using Project = invoiceform::DesktopInvoiceProject;

    static inline const QString placeholder = QStringLiteral("请选择项目名称");
    static inline const QString unnamedProject = QStringLiteral("项目名称未提供");

    // The profile is fixed for the picker's life: the form makes new pickers when it changes.
    InvoiceProjectSelect(DesktopInvoiceApplyController *controller, std::optional<QString> profileId,
                         QWidget *parent = nullptr);

    // The project's name, or "项目名称未提供" when it is blank or only repeats the project's id.
    static QString projectLabel(const Project &project);

    void setValue(const std::optional<Project> &project);
    void setPickEnabled(bool enabled);
    void setOnPicked(std::function<void(const Project &)> action);
    void setOnProfileMissing(std::function<void()> action);

    // What the search box asks for after every edit (and with an empty keyword when it opens).
    void search(const QString &keyword);

    bool hasProfile() const { return m_profileId.has_value(); }
    bool isLoading() const { return m_loading; }
    bool isFailed() const { return m_failed; }
    const QList<Project> &results() const { return m_results; }
    // The search select with a profile, else none.
    DesktopSearchSelect<Project> *searchSelect() const { return m_search; }
    // The plain field shown without a profile, else none.
    DesktopSelectInput *missingProfileInput() const { return m_missing; }

private:
    static QCoro::Task<void> run(QPointer<InvoiceProjectSelect> self,
                                 QPointer<DesktopInvoiceApplyController> controller, int request,
                                 QString profileId, QString keyword);
    void showState();

    QPointer<DesktopInvoiceApplyController> m_controller;
    std::optional<QString> m_profileId;
    DesktopSearchSelect<Project> *m_search = nullptr;
    DesktopSelectInput *m_missing = nullptr;
    std::function<void(const Project &)> m_onPicked;
    std::function<void()> m_onProfileMissing;
    bool m_loading = false;
    bool m_failed = false;
    int m_requests = 0;
    QList<Project> m_results;
};
