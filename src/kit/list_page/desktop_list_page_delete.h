#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class DesktopListControllerBase;
class DesktopModalRoute;
class QWidget;

// The list page's delete: one question at a time over one row or the ticked rows, the removal through
// the controller (a refused one keeps the question open with its reason) and, once the rows are gone,
// the page's after-work.
class DesktopListPageDelete final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageDelete)

public:
    struct Calls
    {
        // The delete right as it stands.
        std::function<bool()> mayDelete;
        std::function<bool()> busy;
        // The rows are gone: nothing highlighted or ticked any more, the page state kept and shown.
        std::function<void()> removed;
        // A single question has closed (the shown record may be gone with it).
        std::function<void()> closedSingle;
        // How often the delete right went so far.
        std::function<int()> revocations;
    };

    // The page, the controller and the definition outlive the part.
    DesktopListPageDelete(QWidget *page, const DesktopListPageDefinition::Delete &spec,
                          DesktopListControllerBase *controller, Calls calls);
    // The question stands in the window's overlay, not in the page: it goes with the part.
    ~DesktopListPageDelete();

    // Asks before deleting `ids`: one row called `name` (`single`), else a batch. Nothing while a
    // question is open, the page is busy, there is nothing to delete or no right to.
    void ask(QStringList ids, bool single, QString name);
    bool isAsking() const { return m_open; }
    // Closes an open question (its right went); a removal already running ends as it would.
    void dismiss();

private:
    static QCoro::Task<void> run(QPointer<QWidget> page, DesktopListPageDelete *self, QStringList ids,
                                 bool single, QString name);
    // The delete the question runs: its failure's text, or none once done and the question closed.
    QCoro::Task<std::optional<QString>> remove(QPointer<QWidget> page, QStringList ids, bool single);

    QPointer<QWidget> m_page;
    const DesktopListPageDefinition::Delete &m_spec;
    QPointer<DesktopListControllerBase> m_controller;
    Calls m_calls;
    bool m_open = false;
    QPointer<DesktopModalRoute> m_route;
};
