#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/forms/attachment_row.h"
#include "core/json.h"
#include "core/list/desktop_repository_list_controller.h"
#include "core/preview/desktop_attachment_preview_gateway.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the pages of a totalled list read of their controller beside the shared list state: the
// amount total of the applied query and the attachments of the loaded detail.
class DesktopTotalledListState
{
public:
    virtual ~DesktopTotalledListState() = default;

    // The total as the repository gave it; none while loading, after a failure and before any (a list
    // that keeps its total keeps the last one read through both).
    const std::optional<QString> &summaryText() const { return m_summary.value(); }
    // The total's text read as a decimal; none when it does not read.
    const std::optional<Decimal> &summaryAmount() const { return m_summaryAmount; }
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }

    virtual bool isAttachmentsLoading() const = 0;
    virtual const std::optional<QString> &attachmentsError() const = 0;
    // The loaded detail's attachments as the preview opens them (uploaded, id and address empty when
    // absent).
    virtual QList<DesktopApprovalCommentAttachment> attachmentPreviews() const = 0;

    // The list controller the state belongs to, for its change notifications.
    virtual DesktopListControllerBase *listController() = 0;

    // Reload the total of the applied query, and the attachments of the loaded detail; neither throws.
    virtual QCoro::Task<void> refreshSummary() = 0;
    virtual QCoro::Task<void> refreshAttachments() = 0;

protected:
    DesktopLatestLoad<QString> m_summary;
    std::optional<Decimal> m_summaryAmount;
};

// How a stored file of a detail opens in the preview: its object-storage id, name and address, uploaded.
template <typename Attachment>
DesktopApprovalCommentAttachment desktopAttachmentPreviewOf(const Attachment &attachment)
{
    return DesktopApprovalCommentAttachment{attachment.ossId.value_or(QString()), attachment.name,
                                            attachment.url.value_or(QString()), true};
}

// A list whose page comes with an amount total and whose detail carries stored files (the payment
// and reimbursement lists): the shared list state over one repository of the domain (the factory one
// unless another is given), with the detail as the service's map (its id, "attachmentUrl", ...), the
// amount total reloaded with every page (its own stamp: only the latest total counts), the detail's
// attachments read after it (counting only while both their own and the detail's stamp are
// current), and a delete whose request may have been sent (a state error after it) reloading the
// page before its failure is passed on. Rows, sort and first query (the current year of the clock,
// read at construction and at every reset) are the list's traits'; a list adds whatever else loads
// beside the page.
template <typename Repository>
class DesktopTotalledListController
    : public DesktopRepositoryListController<Repository, typename Repository::Traits::Row,
                                             typename Repository::Traits::Query, Json>,
      public DesktopTotalledListState
{
public:
    using Traits = typename Repository::Traits;
    using Row = typename Traits::Row;
    using Query = typename Traits::Query;
    using Attachment = AttachmentRow;
    using Clock = std::function<QDateTime()>;

private:
    using Base = DesktopRepositoryListController<Repository, Row, Query, Json>;

public:
    // The first query is the current year of `now` at construction; nothing loads until asked.
    explicit DesktopTotalledListController(std::shared_ptr<Repository> repository = nullptr,
                                           Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr)
        : Base(std::move(repository), Query::currentYear(now()), Traits::sortRule(), parent)
        , m_now(std::move(now))
    {}

    // The columns the list may be sorted by.
    static QStringList sortableColumns() { return Traits::sortRule().columns; }

    QList<Attachment> attachments() const { return m_attachments.value().value_or(QList<Attachment>()); }
    bool isAttachmentsLoading() const override { return m_attachments.isLoading(); }
    const std::optional<QString> &attachmentsError() const override { return m_attachments.error(); }

    QList<DesktopApprovalCommentAttachment> attachmentPreviews() const override
    {
        QList<DesktopApprovalCommentAttachment> previews;
        const QList<Attachment> shown = attachments();
        previews.reserve(shown.size());
        for (const Attachment &attachment : shown) {
            previews.append(desktopAttachmentPreviewOf(attachment));
        }
        return previews;
    }

    DesktopListControllerBase *listController() override { return this; }

    QCoro::Task<void> refreshSummary() override
    {
        if (this->isDisposed()) {
            co_return;
        }
        const bool keeps = keepsSummary();
        const quint64 stamp = m_summary.start(keeps);
        if (!keeps) {
            m_summaryAmount.reset();
        }
        this->notifyListeners();
        const std::shared_ptr<Repository> repository = this->repository();
        const Query applied = this->query();
        QCoro::Task<bool> read = m_summary.await(
            this, stamp, [repository, applied] { return repository->loadSummaryText(applied); });
        if (!co_await std::move(read)) {
            co_return;
        }
        // A list that keeps its total keeps the last one read beside the failure.
        if (!m_summary.error()) {
            m_summaryAmount = m_summary.value() ? Decimal::parse(*m_summary.value()) : std::nullopt;
        }
        this->notifyListeners();
    }

    QCoro::Task<void> refreshAttachments() override
    {
        if (this->isDisposed() || !this->detail()) {
            co_return;
        }
        const quint64 stamp = m_attachments.start();
        const QString ids = attachmentIdsOf(*this->detail());
        this->notifyListeners();
        const std::shared_ptr<Repository> repository = this->repository();
        // A new or cleared detail drops this read with the attachments it forgets.
        QCoro::Task<bool> read =
            m_attachments.await(this, stamp, [repository, ids]() -> QCoro::Task<QList<Attachment>> {
                // Without files nothing is asked.
                return ids.isEmpty() ? noAttachments() : repository->loadAttachments(ids);
            });
        if (co_await std::move(read)) {
            this->notifyListeners();
        }
    }

    QCoro::Task<void> loadDetail(QString id) override
    {
        if (!this->isDisposed() && !this->isDeleting() && !id.trimmed().isEmpty()) {
            forgetAttachments();
            m_requestedDetailId = id.trimmed();
        }
        return Base::loadDetail(std::move(id));
    }

    void clearDetail() override
    {
        if (this->isDisposed()) {
            return;
        }
        forgetAttachments();
        Base::clearDetail();
    }

    void dispose() override
    {
        if (this->isDisposed()) {
            return;
        }
        m_summary.drop();
        m_attachments.drop();
        Base::dispose();
    }

    // The detail's "attachmentUrl" as text, trimmed; empty when absent.
    static QString attachmentIdsOf(const Json &detail)
    {
        return JsonText::memberTextOr(detail, "attachmentUrl").trimmed();
    }

protected:
    Query initialQuery() const override { return Query::currentYear(m_now()); }
    QString idOf(const Row &row) const override { return row.*Traits::rowId; }

    // What else loads beside a page load, but not beside the reload after a delete (labels of a
    // filter, for example).
    virtual QCoro::Task<void> loadBesidePage() { co_return; }
    // Whether the last total read stays while the next one loads and after it failed; otherwise each
    // load starts with none.
    virtual bool keepsSummary() const { return false; }

    QString detailIdOf(const Json &detail) const override
    {
        const QString id = Traits::detailIdOf(detail);
        // A detail map without its id is the record that was asked for.
        return id.isEmpty() ? m_requestedDetailId : id;
    }

    // The page's row, else the one the detail describes.
    std::optional<Row> rowOfShownDetail(const Json &detail) const override
    {
        const QString id = detailIdOf(detail);
        if (std::optional<Row> row = this->rowWithId(id)) {
            return row;
        }
        Json map = detail;
        if (map.is_object()) {
            map[Traits::routeTexts().idKey.toStdString()] = id.toStdString();
        }
        try {
            return Row::fromJson(map);
        } catch (...) {
            return std::nullopt;
        }
    }

    QCoro::Task<void> loadAlongside() override
    {
        // The total starts with every page load and is not waited for.
        ignoringFailure(refreshSummary());
        if (!this->isDeleting()) {
            QCoro::Task<void> beside = loadBesidePage();
            co_await std::move(beside);
        }
    }

    bool reloadsAlongsideAfterRemoval() const override { return true; }

    // A state error of a delete may come after the request was sent (a right or the scope checked
    // again afterwards): the rows may be gone, so the page is read again.
    bool reloadsAfterFailedRemoval(const std::exception_ptr &failure) const override
    {
        return isStateFailure(failure);
    }

    void detailLoaded() override { ignoringFailure(refreshAttachments()); }

private:
    static QCoro::Task<QList<Attachment>> noAttachments() { co_return QList<Attachment>(); }

    void forgetAttachments() { m_attachments.clear(); }

    Clock m_now;
    DesktopLatestLoad<QList<Attachment>> m_attachments;
    QString m_requestedDetailId;
};
