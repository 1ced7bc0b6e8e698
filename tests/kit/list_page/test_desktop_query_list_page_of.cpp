#include "core/change_notifier.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

struct Book
{
    QString id;
    QString title;
};

struct BookInputs
{
    QPointer<OwnedNotifier> shelf;
    DesktopWorkspaceContextController *context = nullptr;
};

struct BookState
{
    int opened = 0;
    bool builtWithPage = false;
};

using BookPage = DesktopQueryListPageOf<BookInputs, Book, BookState>;

// A shelf controller with one page of two books, a unit over it and what the unit saw.
struct BookWorld
{
    BookPage::Unit unit(bool ownContext)
    {
        BookPage::Unit made;
        made.list = [this](const BookPage::Bound &bound) {
            DesktopQueryList::Source source;
            source.controller = bound->inputs.shelf;
            source.filterKeys = {QStringLiteral("title")};
            source.filterValue = [](const QString &) { return QString(); };
            source.pageNum = [] { return 1; };
            source.pageSize = [] { return 10; };
            source.load = []() -> QCoro::Task<void> { co_return; };
            source.loadQuery = [](DesktopQueryList::StoredFilters, int, int) -> QCoro::Task<void> {
                co_return;
            };
            source.refusal = QStringLiteral("书不可删除");
            return new BookPage::List(std::move(source),
                                      {[this] { return page; }, [](const Book &book) { return book.id; }});
        };
        made.define = [this](const BookPage::Bound &bound) {
            // The list is there for the definition; the page is not yet.
            definedWithList = bound->list != nullptr;
            definedWithoutPage = bound->page.isNull();
            DesktopListPageDefinition definition;
            definition.name = QStringLiteral("books");
            definition.columns = [] {
                DesktopListColumnSpec title;
                title.key = QStringLiteral("title");
                title.title = QStringLiteral("书名");
                return QList<DesktopListColumnSpec>{title};
            };
            definition.rows = [bound] {
                QList<DesktopTableRowData> rows;
                for (const Book &book : bound->rows()) {
                    rows.append(DesktopTableRowData{book.id, {book.title, QString()}, book.title});
                }
                return rows;
            };
            definition.detail.open = [bound](const QString &id) {
                if (bound->rowWithId(id)) {
                    ++bound->state.opened;
                }
            };
            return definition;
        };
        if (!ownContext) {
            made.context = [](const BookPage::Bound &bound) { return bound->inputs.context; };
        }
        made.built = [](DesktopQueryListPageOf<BookInputs, Book, BookState> &page) {
            page.state().builtWithPage = page.binding()->page == &page;
        };
        made.loadsBeside = [this](BookPage::Bound bound) -> QCoro::Task<void> {
            besideWithPage = bound->page != nullptr;
            ++besideLoads;
            co_return;
        };
        return made;
    }

    OwnedNotifier shelf;
    DesktopWorkspaceContextController context;
    BookPage::List::Page page{
        {{QStringLiteral("b1"), QStringLiteral("山海经")}, {QStringLiteral("b2"), QStringLiteral("论语")}},
        2};
    bool definedWithList = false;
    bool definedWithoutPage = false;
    bool besideWithPage = false;
    int besideLoads = 0;
};

} // namespace

// The page of a query list made from its unit: the list made first and owned by the page, the
// definition handed the binding before the page exists, the page's own context unless the unit names
// one, `built` with the page bound, the load beside after the first frame, and rows reached by id.
class TestDesktopQueryListPageOf final : public QObject
{
    Q_OBJECT

private slots:
    void madeFromItsUnit_data();
    void madeFromItsUnit();
};

void TestDesktopQueryListPageOf::madeFromItsUnit_data()
{
    QTest::addColumn<bool>("ownContext");
    QTest::newRow("the shell's context") << false;
    QTest::newRow("a context of the page's own") << true;
}

void TestDesktopQueryListPageOf::madeFromItsUnit()
{
    QFETCH(bool, ownContext);
    BookWorld world;
    auto page = std::make_unique<BookPage>(world.unit(ownContext), BookInputs{&world.shelf, &world.context});
    QVERIFY(world.definedWithList);
    QVERIFY(world.definedWithoutPage);
    QVERIFY(page->state().builtWithPage);
    QCOMPARE(page->list()->parent(), page.get());
    QCOMPARE(page->findChild<DesktopWorkspaceContextController *>() != nullptr, ownContext);
    QCOMPARE(page->list()->total(), qint64(2));
    QCOMPARE(page->binding()->rowWithId(QStringLiteral("b2")).value().title, QStringLiteral("论语"));
    QCOMPARE(world.besideLoads, 0);
    QVERIFY(waitUntil([&world] { return world.besideLoads == 1; }));
    QVERIFY(world.besideWithPage);
    page->openDetail(QStringLiteral("b1"));
    QCOMPARE(page->state().opened, 1);
    // The binding outlives the page in a callback that kept it, but no longer reaches it.
    const BookPage::Bound kept = page->binding();
    QPointer<DesktopQueryList> list = page->list();
    page.reset();
    QVERIFY(!list);
    QVERIFY(!kept->page);
    QVERIFY(kept->rows().isEmpty());
}

APP_TEST_MAIN(TestDesktopQueryListPageOf)
#include "test_desktop_query_list_page_of.moc"
