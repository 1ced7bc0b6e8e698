/*
 * Builds one of two child fields in the constructor and keeps it for good: a search select when
 * there is a profile id, else a plain input whose tap reports the missing profile. Setters pass
 * their value to whichever field exists. A search resets the state, shows it as loading and starts
 * a coroutine, which writes the answer back and shows the state again. A running number ties each
 * answer to its search, so answers may arrive in any order.
 */
#include "features/invoices/pages/invoice_project_select.h"

#include "core/async/ignoring_failure.h"
#include "kit/filters/desktop_select_filter.h"

#include <QtWidgets/QVBoxLayout>

using namespace invoiceform;

InvoiceProjectSelect::InvoiceProjectSelect(DesktopInvoiceApplyController *controller,
                                           std::optional<QString> profileId, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("invoice-project-select"));
    // An empty id counts as no profile, so later code only has to test whether m_profileId holds a
    // value.
    if (profileId && !profileId->isEmpty()) {
        m_profileId = std::move(profileId);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!m_profileId) {
        m_missing = new DesktopSelectInput(placeholder);
        m_missing->setObjectName(QStringLiteral("invoice-project-select-missing"));
        m_missing->setOnTap([this] {
            if (m_onProfileMissing) {
                m_onProfileMissing();
            }
        });
        layout->addWidget(m_missing);
        // Leaves m_search null, which is what setValue and setPickEnabled test to choose the
        // field.
        return;
    }
    m_search = new DesktopSearchSelect<DesktopInvoiceProject>(&InvoiceProjectSelect::projectLabel);
    m_search->setObjectName(QStringLiteral("invoice-project-select-search"));
    m_search->setHint(placeholder);
    m_search->setOnSearch([this](const QString &keyword) { search(keyword); });
    m_search->setOnSelected([this](const DesktopInvoiceProject &project) {
        if (m_onPicked) {
            m_onPicked(project);
        }
    });
    layout->addWidget(m_search);
}

QString InvoiceProjectSelect::projectLabel(const DesktopInvoiceProject &project)
{
    // Trimming serves only the blank test: "  " gives the fallback, while " A " is returned with
    // its spaces.
    const QString name = project.projectName.trimmed();
    if (name.isEmpty() || project.projectName == project.projectId) {
        return unnamedProject;
    }
    return project.projectName;
}

void InvoiceProjectSelect::setValue(const std::optional<DesktopInvoiceProject> &project)
{
    const QString label = project ? projectLabel(*project) : QString();
    if (m_search) {
        m_search->setValue(project);
    } else {
        m_missing->setValue(label);
    }
}

void InvoiceProjectSelect::setPickEnabled(bool enabled)
{
    if (m_search) {
        m_search->setSelectEnabled(enabled);
    } else {
        m_missing->setChoiceEnabled(enabled);
    }
}

void InvoiceProjectSelect::setOnPicked(std::function<void(const DesktopInvoiceProject &)> action)
{
    m_onPicked = std::move(action);
}

void InvoiceProjectSelect::setOnProfileMissing(std::function<void()> action)
{
    m_onProfileMissing = std::move(action);
}

void InvoiceProjectSelect::search(const QString &keyword)
{
    if (!m_profileId) {
        if (m_onProfileMissing) {
            m_onProfileMissing();
        }
        return;
    }
    // If "a" runs as request 1 and "ab" as request 2, the reply to 1 finds m_requests at 2 and is
    // dropped.
    const int request = ++m_requests;
    m_loading = true;
    m_failed = false;
    m_results.clear();
    showState();
    // The coroutine can outlast this widget, so it is static and takes guarded pointers and its
    // own copies of the strings.
    ignoringFailure(run(QPointer<InvoiceProjectSelect>(this), m_controller, request, *m_profileId, keyword));
}

QCoro::Task<void> InvoiceProjectSelect::run(QPointer<InvoiceProjectSelect> self,
                                            QPointer<DesktopInvoiceApplyController> controller, int request,
                                            QString profileId, QString keyword)
{
    // Stays empty when the controller is gone or the search throws, and both end as failed; an
    // empty list is still a successful answer.
    std::optional<QList<DesktopInvoiceProject>> found;
    if (controller) {
        try {
            found = co_await controller->searchProjects(profileId, keyword);
        } catch (...) {
            // The list offers its retry; the failure's text is not shown.
        }
    }
    // A reply to an older search, or one arriving after the row went, changes nothing.
    if (!self || self->m_requests != request) {
        co_return;
    }
    if (found) {
        self->m_results = *found;
    } else {
        self->m_failed = true;
    }
    self->m_loading = false;
    self->showState();
}

void InvoiceProjectSelect::showState()
{
    // Needs m_search, so it may be reached only after search() has found a profile.
    m_search->setResults(m_results);
    m_search->setFailed(m_failed);
    m_search->setLoading(m_loading);
}
