#pragma once

#include "core/dict/dict_cache.h"
#include "core/net/api_client.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/table/desktop_data_table.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/select_filter_choice.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a test of a list on the shared list page reads and clicks there: the page's widgets by object
// name, the table's columns, rows and cells by column key and row id, and the row ticks. A feature's
// page world derives from it with its page type and fills `page`.
template <typename Page>
struct ListPageWorldSupport
{
    std::unique_ptr<Page> page;

    // Builds and shows the page at 1600×1000 and waits until it restored its state and `settled` holds.
    template <typename Inputs, typename Settled>
    bool showPage(Inputs inputs, Settled settled)
    {
        page = std::make_unique<Page>(std::move(inputs));
        page->resize(1600, 1000);
        page->show();
        return waitUntil([this, &settled] { return page->isRestored() && settled(); });
    }

    // The page scroll of a page with a least body height (the list's name and "-page-scroll"), once
    // it was checked: tall, nothing scrolls; in the page's share of a 1600 × 1000 window the page
    // scrolls and its table keeps `rows` rows in view. Null when a check fails.
    QScrollArea *scrollsKeepingRows(const QString &listName, int rows)
    {
        auto *scroll = page->template findChild<QScrollArea *>(listName + QStringLiteral("-page-scroll"));
        if (!scroll) {
            return nullptr;
        }
        page->resize(1600, 1200);
        if (!waitUntil([scroll] { return scroll->verticalScrollBar()->maximum() == 0; })) {
            return nullptr;
        }
        page->resize(1600, 900);
        if (!waitUntil([scroll] { return scroll->verticalScrollBar()->maximum() > 0; })) {
            return nullptr;
        }
        DesktopDataTable *table = page->table();
        return table->bodyView()->viewport()->height() >= rows * table->rowHeight() ? scroll : nullptr;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->template findChild<T *>(name);
    }

    DesktopSelectFilter *selectFilter(const char *name) const
    {
        return find<DesktopSelectFilter>(QString::fromLatin1(name));
    }

    DesktopTextFilter *textFilter(const char *name) const
    {
        return find<DesktopTextFilter>(QString::fromLatin1(name));
    }

    // The shown modal dialog of the name; a closed one may still wait for its deletion.
    DesktopModalDialog *shownDialog(const QString &name) const
    {
        for (DesktopModalDialog *dialog : page->window()->template findChildren<DesktopModalDialog *>(name)) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    const DesktopTableColumn *column(const QString &key) const
    {
        for (const DesktopTableColumn &candidate : page->table()->columns()) {
            if (candidate.key == key) {
                return &candidate;
            }
        }
        return nullptr;
    }

    DesktopTableRowData row(const QString &id) const
    {
        for (const DesktopTableRowData &candidate : page->table()->rows()) {
            if (candidate.id == id) {
                return candidate;
            }
        }
        return {};
    }

    // The text the table holds for a column (by key) of a row (by id).
    QString cell(const QString &id, const QString &key) const
    {
        const DesktopTableColumn *shown = column(key);
        if (!shown) {
            return QStringLiteral("<no column %1>").arg(key);
        }
        return row(id).cells.value(shown->cellIndex.value_or(-1));
    }

    QStringList columnTitles() const
    {
        QStringList titles;
        for (const DesktopTableColumn &shown : page->table()->columns()) {
            titles.append(shown.title);
        }
        return titles;
    }

    void tick(const QString &id)
    {
        const DesktopDataTable *table = page->table();
        // A toggle rebuilds the table's rows: walk a copy.
        const QList<DesktopTableRowData> rows = table->rows();
        for (const DesktopTableRowData &candidate : rows) {
            if (candidate.id == id && table->selection().onToggle) {
                table->selection().onToggle(candidate);
            }
        }
    }
};

// One entry of a tenant dictionary, `sort` also its code.
inline nlohmann::ordered_json listDictEntry(const char *label, const char *value, int sort)
{
    return nlohmann::ordered_json{
        {"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
}

// The approval status dictionary of the domain: av names the running approval "pending".
inline nlohmann::ordered_json approveStatusDictionary(bool av)
{
    return nlohmann::ordered_json::array({listDictEntry("未提交", "not_submitted", 1),
                                          listDictEntry("审批中", av ? "pending" : "approving", 2),
                                          listDictEntry("已通过", "approved", 3),
                                          listDictEntry("已驳回", "rejected", 4)});
}

// Opens the row's detail and waits until the world is idle and the dialog shows its content.
template <typename World>
bool openListDetail(World &world, const QString &id)
{
    world.page->openDetail(id);
    return world.idle() && waitUntil([&world] {
               DesktopDetailDialog *dialog = world.page->detailDialog();
               return dialog && dialog->state() == DesktopDetailDialogState::Content;
           });
}

// The newest message of a modal dialog; a replaced one may still wait for its deletion.
inline QString listDialogMessage(DesktopModalDialog *dialog)
{
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>(QStringLiteral("desktop-modal-message"));
    return labels.isEmpty() ? QString() : labels.last()->text();
}

// "label=value" of every field of the detail dialog, in order.
inline QStringList detailFieldTexts(const DesktopDetailDialog *dialog)
{
    QStringList texts;
    for (const DesktopDetailField *field : dialog->findChildren<DesktopDetailField *>()) {
        texts.append(field->label() + QLatin1Char('=') + field->value());
    }
    return texts;
}

// Stores a page state in the context as a reopened tab finds it; an absent sort keeps the stored one.
inline void storeListState(DesktopWorkspaceContextController &context,
                           DesktopWorkspaceContextSnapshot::Filters filters, int page = 1,
                           std::optional<QString> sortColumn = std::nullopt,
                           std::optional<QString> sortDirection = std::nullopt)
{
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = std::move(filters);
    changes.page = page;
    changes.sortColumn = sortColumn;
    changes.sortDirection = sortDirection;
    context.update(context.snapshot().copyWith(changes));
}

// The dictionaries of the signed-in tenant, read through the fixture's client.
inline std::unique_ptr<DictCache> listPageDictionaries(ApiFixture &fixture)
{
    ApiClient *client = fixture.client.get();
    return std::make_unique<DictCache>([client](QString path) { return client->get(path); });
}

// The shared approval detail a list's detail dialog shows, over the local workflow routes as user "1",
// with its dictionaries from `dictionaries`.
inline DesktopApprovalDetailController *buildListPageApproval(ApiFixture &fixture, DictCache &dictionaries)
{
    DictCache *cache = &dictionaries;
    return DesktopApprovalDetailController::build(
        TodoApi::of(*fixture.client, fixture.scope()), [] { return QStringLiteral("1"); }, true, nullptr,
        [cache](QString type) { return cache->get(type); });
}

// Each business record's approval: started, then waiting at `waitingNode` for `approvers`, with one
// revocable comment of user "1".
inline WorkflowSeed waitingApprovalsSeed(const std::vector<std::string> &businessIds,
                                         const std::string &waitingNode, const std::string &approvers,
                                         const std::string &comment)
{
    WorkflowSeed seed;
    for (const std::string &businessId : businessIds) {
        seed.histories[businessId] = {{"instanceId", "i" + businessId},
                                      {"list",
                                       {{{"id", "n" + businessId + "a"},
                                         {"nodeName", "发起申请"},
                                         {"flowStatus", "pass"},
                                         {"approveName", "张三"},
                                         {"createTime", "2026-03-01 09:00:00"}},
                                        {{"id", "n" + businessId + "b"},
                                         {"nodeName", waitingNode},
                                         {"flowStatus", "waiting"},
                                         {"approveName", approvers},
                                         {"createTime", "2026-03-02 10:30:00"}}}}};
        seed.comments[businessId] = nlohmann::ordered_json::array({{{"commentId", "c" + businessId},
                                                                    {"content", comment},
                                                                    {"createBy", "1"},
                                                                    {"createByName", "张三"},
                                                                    {"createTime", "2026-03-02 11:00:00"},
                                                                    {"canRevoke", true}}});
    }
    return seed;
}

// How many times the approval section read a business record's history.
inline std::size_t approvalHistoryReads(const ApiFixture &fixture, const QString &businessId)
{
    return fixture.service.requestCount("GET",
                                        "/workflow/instance/flowHisTaskList/" + businessId.toStdString());
}
