#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <concepts>
#include <functional>
#include <optional>

// What an administration list names of itself: its row, its query, what one load reads (`rows` and
// `total`, and whatever else a kind reads with its page), the editor of its one open form, and a row's
// id.
template <typename Traits>
concept DesktopAdminListTraits = requires(const typename Traits::Row &row, typename Traits::Loaded loaded)
{
    typename Traits::Query;
    typename Traits::Editor;
    {
        Traits::idOf(row)
        } -> std::convertible_to<QString>;
    loaded.rows;
    loaded.total;
};

// A query a delete can step back a page of.
template <typename Query>
concept DesktopPagedAdminQuery = requires(const Query &query)
{
    {
        query.pageNum()
        } -> std::convertible_to<int>;
    {
        query.copyWith(1)
        } -> std::convertible_to<Query>;
};

// The state of one administration list (users, roles, a directory kind, a tools kind, the menus) for the
// life of the signed-in workspace: the applied query, the rows of its page with their total, the one
// form that may be open with its editor, and one write at a time, each closing the form and reloading
// the page (a page back when a delete emptied a later one, where the list says so). Loads are stamped
// and writes carry the generation, which every suspension and the disposal move on: a late answer, or
// one after a suspension or the disposal, changes nothing. A kind names what differs through `Policy`
// and the few hooks below; the rest is this one controller.
template <DesktopAdminListTraits Traits>
class DesktopAdminListController : public ChangeNotifier
{
public:
    using Row = typename Traits::Row;
    using Query = typename Traits::Query;
    using Loaded = typename Traits::Loaded;
    using Editor = typename Traits::Editor;
    // A write starts when called; the controller awaits it.
    using Change = std::function<QCoro::Task<void>()>;

    struct Policy
    {
        // What a write is refused with while another runs or once disposed.
        QString busyRefusal;
        // A delete that took every row of a later page reloads the page before it.
        bool stepsBack = true;
        // The total stays shown while a new query or a reload after a write loads.
        bool keepsTotalWhileLoading = false;
        // The rows stay shown while the page is read again after a write (a tree keeps its place).
        bool keepsRowsWhileReloading = false;
    };

    ~DesktopAdminListController() override;

    static QString idOf(const Row &row) { return Traits::idOf(row); }
    // False while the list may not load at all (a kind waiting for a choice).
    virtual bool mayLoad() const { return true; }

    const Query &query() const { return m_query; }
    const QList<Row> &rows() const { return m_rows; }
    // The loaded row with the id; none when the page has no such row.
    const Row *rowWithId(const QString &id) const;
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_list.isLoading(); }
    bool isBusy() const { return m_busy; }
    bool isFormLoading() const { return m_editor.isLoading(); }
    bool isFormOpen() const { return m_formOpen; }
    // The id of the record whose form is open; empty for a new one.
    const QString &formId() const { return m_formId; }
    const std::optional<QString> &error() const { return m_list.error(); }
    const std::optional<QString> &formError() const { return m_editor.error(); }
    const std::optional<Editor> &editor() const { return m_editor.value(); }
    quint64 loadGeneration() const { return m_list.latest(); }
    quint64 formGeneration() const { return m_editor.latest(); }
    // Moves on with every suspension and the disposal: a write started before it no longer counts.
    int generation() const { return m_generation; }
    // Nothing loaded, nothing running, no form: a suspension would change nothing.
    bool isIdleAndEmpty() const;
    // Whether `ids` are distinct ids of rows of the page as it stands (loaded, without a failure).
    bool holdsRows(const QStringList &ids) const;

    // The applied query again; nothing while a write runs.
    QCoro::Task<void> load();
    // A new query, loaded: the kind's refusal of it first, which changes nothing; nothing while
    // disposed or a write runs.
    QCoro::Task<void> apply(Query query);
    // The guarded write: busy, the change, then the form closed and the page reloaded unless a
    // suspension came meanwhile; the change's failure passes to the caller. `deleted` lets a page that
    // lost its last rows step back.
    QCoro::Task<void> mutate(Change change, QStringList deleted = {});
    // Ends the form state (a read of it in flight is dropped); does not notify.
    void closeForm();
    // Pending work and the shown rows go; the query stays unless the kind resets it.
    void suspend();
    void dispose() override;

protected:
    DesktopAdminListController(Query query, Policy policy, QObject *parent);

    // What one load of `query` reads; `stamp` is the load's, for a read in steps that stops once the
    // load no longer counts (`loadCounts`).
    virtual QCoro::Task<Loaded> read(Query query, quint64 stamp) = 0;
    // Throws the refusal of a query before it is adopted.
    virtual void check(const Query &) const {}
    // A load that counted, before its rows are taken (what else it read is the kind's).
    virtual void took(Loaded &) {}
    // The form closed: what a kind keeps beside it goes too.
    virtual void formClosed() {}
    // A suspension: what a kind keeps beside the rows goes too.
    virtual void suspended() {}

    bool loadCounts(quint64 stamp) { return m_list.counts(this, stamp); }
    void setQuery(Query query) { m_query = std::move(query); }
    // Opens the form of `formId` (empty for a new record) and reads its editor; nothing while disposed or
    // a write runs.
    QCoro::Task<void> prepareWith(QString formId, std::function<QCoro::Task<Editor>()> fetch);
    void notifyUnlessDisposed();

private:
    static QCoro::Task<void> runLoad(QPointer<DesktopAdminListController> self);
    static QCoro::Task<void> runPrepare(QPointer<DesktopAdminListController> self,
                                        std::function<QCoro::Task<Editor>()> fetch);
    static QCoro::Task<void> runMutate(QPointer<DesktopAdminListController> self, Change change,
                                       QStringList deleted);
    void stepBackIfEmptied(const QStringList &deleted);

    Policy m_policy;
    Query m_query;
    QList<Row> m_rows;
    qint64 m_total = 0;
    bool m_busy = false;
    bool m_formOpen = false;
    // The page's load (its rows kept above) and the open form's editor.
    DesktopLatestLoad<Loaded> m_list;
    DesktopLatestLoad<Editor> m_editor;
    // Not a load: what a write started before a suspension or the disposal may still do.
    int m_generation = 0;
    QString m_formId;
};
