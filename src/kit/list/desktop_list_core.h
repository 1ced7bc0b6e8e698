#pragma once

#include "core/errors.h"
#include "core/state/write_outcome.h"
#include "core/workspace/desktop_workspace_context_snapshot.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/list/desktop_list_question.h"
#include "kit/table/desktop_table_column_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class DesktopColumnSettings;
class DesktopDataTable;
class DesktopModalRoute;
class DesktopTablePagination;
struct DesktopTableSelection;
class DesktopWorkspaceContextController;
class QWidget;

// The jobs every list page does whatever its records: the table and its pagination, the highlighted
// row, the table's scroll and the focus kept in the page context and brought back when the page is
// rebuilt, the detail dialog (its generation, its scroll kept and brought back), the questions asked
// before a change and the text of a failed action. A page owns one and builds its own regions around
// it; the core knows no feature and no record type.
class DesktopListCore final
{
    Q_DISABLE_COPY_MOVE(DesktopListCore)

public:
    // The context outlives the page. Object names are `name` followed by the part ("-table", …).
    DesktopListCore(QWidget *page, DesktopWorkspaceContextController *context, QString name);
    ~DesktopListCore();

    // Makes the table and its pagination (for the page's layout to take), where the page's focus
    // chain wants them.
    void buildTable();

    QString partName(const char *part) const;
    DesktopDataTable *table() const { return m_table; }
    DesktopTablePagination *pagination() const { return m_pagination; }

    // ---- the columns ----
    // Makes the table's column state (see DesktopTableColumnState), its choice and widths kept in the
    // page context when `kept`, bound to the table and to `settings` (none: no menu); `signature`
    // names what the columns were made from.
    DesktopTableColumnState *buildColumnState(const QList<DesktopTableColumn> &columns,
                                              const QList<DesktopTableColumnState::Column> &optional,
                                              const QStringList &shown,
                                              const DesktopTableColumnState::Options &options, bool kept,
                                              DesktopColumnSettings *settings, QString signature);
    DesktopTableColumnState *columnState() const { return m_columnState; }
    // Makes the columns again (into the column state, else straight into the table) only when what
    // they are made from (`signature`) changed: setting them again resets the table's layout.
    void updateColumns(const QString &signature, const std::function<QList<DesktopTableColumn>()> &make);

    // ---- the highlighted row ----
    const std::optional<QString> &highlighted() const { return m_highlighted; }
    // Marks `id` (none: no row) in the table, and in the page context when `keep`.
    void highlight(const std::optional<QString> &id, bool keep = true);
    // Takes `id` as the highlighted row; the table shows it at its next rebuild.
    void setHighlighted(std::optional<QString> id) { m_highlighted = std::move(id); }

    // ---- the page state kept ----
    // Keeps the list's query in the page context: its filters (with the page's own keys), page and
    // sort, with what else `changes` holds (the row, the table's scroll).
    void keepQuery(DesktopWorkspaceContextSnapshot::Filters filters, int page, QString sortColumn,
                   QString sortDirection, DesktopWorkspaceContextSnapshot::Changes changes = {});

    // ---- the view brought back ----
    // After the frame `load` brings the stored query back (or loads the list the first time), true
    // when the view it was left at is to come back; then, after the next frame, the table's scroll
    // and `view` (the page's row and focus) come back and the restore ends. While the page may not
    // read its list (`readable`) the restore ends at once, without them.
    void restoreAfterFrame(std::function<QCoro::Task<bool>()> load, std::function<void()> view,
                           std::function<bool()> readable = {});
    // True once the first load after the page was built has finished and its view state is back.
    bool isRestored() const { return m_restored; }
    // The table's scroll is kept in the page context from the end of the restore on.
    bool recordsTableScroll() const { return m_recordTableScroll; }
    // The stored scroll of the table, within its range.
    void restoreTableScroll();
    // Focuses `target` for the stored key, when there is one.
    static void restoreFocus(QWidget *target, bool onlyWhenShownAndEnabled);
    void finishRestore();
    // Restored without the table's scroll kept (a page that may not read its list).
    void markRestored() { m_restored = true; }

    // ---- the focus ----
    // Keeps the key `keyOf` gives a newly focused widget in the page context (none: keeps the last).
    void trackFocus(std::function<std::optional<QString>(QWidget *)> keyOf);
    // Before the page goes: no focus change reaches its parts any more.
    void stopTrackingFocus();

    // ---- the detail dialog ----
    struct DetailDialog
    {
        QString title;
        QString objectName;
        int width = 720;
        std::optional<int> height;
        QString closeLabel = QStringLiteral("关闭");
        // While true the dialog's close does nothing (a change of the list runs).
        std::function<bool()> held;
        std::function<void()> retry;
        // The new dialog and its route, before it shows.
        std::function<void(DesktopDetailDialog *dialog, DesktopModalRoute *route)> built;
    };
    bool isDetailOpen() const { return m_detailOpen; }
    DesktopDetailDialog *detailDialog() const { return m_detailDialog.data(); }
    DesktopModalRoute *detailRoute() const { return m_detailRoute.data(); }
    // Each load of a detail counts one on; a reply for an earlier count is stale.
    quint64 nextDetailGeneration() { return ++m_detailGeneration; }
    bool isCurrentDetail(quint64 generation) const
    {
        return m_detailOpen && m_detailGeneration == generation;
    }
    // The record's detail opens (before its dialog shows): scrolled to `offset`, kept in the context.
    void openDetailAt(double offset);
    double detailScrollTarget() const { return m_detailScrollTarget; }
    void setDetailScrollTarget(double offset) { m_detailScrollTarget = offset; }
    // The dialog's scroll is kept in the page context while true.
    bool recordsDetailScroll() const { return m_recordDetailScroll; }
    void stopRecordingDetailScroll() { m_recordDetailScroll = false; }
    // After the frame, while `current` holds: the dialog scrolled back to its target and its scroll
    // kept from then on.
    void scrollDetailBackAfterFrame(std::function<bool()> current);
    // Shows the dialog and completes once it is closed; the dialog, its route and its generation are
    // done with then.
    QCoro::Task<void> showDetail(DetailDialog spec);
    // The state of a dialog's detail read: true when its content is to be shown.
    bool showDetailProgress(bool loading, const std::optional<QString> &error, bool present) const;

    // ---- questions and failures ----
    // Asks `question` over `page`; `opened` hears the route of its dialog.
    static QCoro::Task<void> ask(QWidget *page, DesktopListQuestion question,
                                 std::function<void(DesktopModalRoute *)> opened);
    // The text of the action's failure (the list text form, saying so in the words of `act` when its
    // outcome is unknown), or none once it ran to its end. An unknown outcome marks `place` (WriteOutcome).
    static QCoro::Task<std::optional<QString>> failureTextOf(std::function<QCoro::Task<void>()> action,
                                                             QPointer<QObject> place = nullptr,
                                                             WriteOutcome::Act act = WriteOutcome::Act::save);
    // The removal a question on `route` confirmed: its failure's text, or none once it is done, `done`
    // has run and the question is closed (`closesFirst`: before `done`). A removal whose outcome is
    // unknown marks the route, so that the question asks before it is sent again, and runs `reload`:
    // the list behind shows whether the rows are gone.
    static QCoro::Task<std::optional<QString>> runRemoval(QPointer<DesktopModalRoute> route,
                                                          std::function<QCoro::Task<void>()> remove,
                                                          std::function<void()> done, bool closesFirst,
                                                          std::function<void()> reload = {});

    // ---- the export ----
    // Awaits an export and tells its end over `page` as a toast: "<noun>已导出" once its outcome is
    // `saved`, else the text `failed` gives (none: nothing), and a failure it throws in its list text.
    template <typename Outcome>
    static QCoro::Task<void> tellExport(QPointer<QWidget> page, QCoro::Task<Outcome> exported, Outcome saved,
                                        QString noun, std::function<std::optional<QString>()> failed = {})
    {
        bool done = false;
        std::optional<QString> failure;
        try {
            done = co_await std::move(exported) == saved;
            if (!done && failed) {
                failure = failed();
            }
        } catch (...) {
            failure = failureListText(std::current_exception());
        }
        if (page) {
            toastExport(page, done, noun, failure);
        }
    }

    // ---- a selection kept over pages ----
    // The ids a stored selection holds: a JSON array whose texts are ids; anything else holds none.
    static QSet<QString> storedSelection(const QString &stored);
    // The stored form of `ids`, sorted.
    static QString selectionText(const QSet<QString> &ids);
    // Those of `ids` on the page, in the page's order.
    static QStringList inPageOrder(const QSet<QString> &ids, const QStringList &onPage);
    // All rows of the page ticked, or none when all already are.
    static QSet<QString> pageToggled(const QSet<QString> &ids, const QStringList &onPage);
    // The check boxes of `ids`; `open`: the rows take a click, which `toggle` hears.
    static DesktopTableSelection checkBoxes(const QSet<QString> &ids, bool open,
                                            std::function<void(const QString &id)> toggle);

private:
    static void toastExport(QWidget *page, bool saved, const QString &noun,
                            const std::optional<QString> &failure);
    static QCoro::Task<void> runRestore(QPointer<QWidget> page, DesktopListCore *core,
                                        std::function<QCoro::Task<bool>()> load, std::function<void()> view,
                                        std::function<bool()> readable);

    QPointer<QWidget> m_page;
    QPointer<DesktopWorkspaceContextController> m_context;
    QString m_name;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
    DesktopTableColumnState *m_columnState = nullptr;
    QString m_columnSignature;

    std::optional<QString> m_highlighted;
    bool m_recordTableScroll = false;
    bool m_restored = false;

    bool m_detailOpen = false;
    quint64 m_detailGeneration = 0;
    double m_detailScrollTarget = 0;
    bool m_recordDetailScroll = false;
    QPointer<DesktopDetailDialog> m_detailDialog;
    QPointer<DesktopModalRoute> m_detailRoute;
};
