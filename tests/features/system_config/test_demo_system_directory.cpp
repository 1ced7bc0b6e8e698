/*
 * Checks the demo service's departments, posts, dictionaries and notices through the directory
 * API, once for each of two tenants. Each test reads what the tenant starts with, narrows it by
 * filters, then adds a record, finds it again and removes it. Where other parts of the app read
 * the same data, the test also asks those routes, so a record saved here must show there.
 * DemoDirectoryWorld wraps the API calls; its list helper turns a failure into a warning and an
 * empty page, which the checks on rows and totals then catch.
 */
#include "core/errors.h"
#include "features/system_config/directory/desktop_system_directory_api.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "service/demo/demo_people.h"
#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

// The directory API over a demo tenant with every right.
struct DemoDirectoryWorld : DemoTenantWorld
{
    // The base class is built first, so the fixture already has the client and the scope that this
    // initializer dereferences. The check answers true for everything, so a failure in these tests
    // comes from the service and not from a missing right.
    explicit DemoDirectoryWorld(bool av)
        : DemoTenantWorld(av)
        , api(DesktopSystemDirectoryApi::scoped(
              [](SystemDirectoryKind, SystemDirectoryAction) { return true; }, *fixture.scope(),
              *fixture.client))
    {}

    // Asks for ten rows a page. A failed call logs its message and gives an empty page, so a
    // caller that needs rows must check for them before it takes front().
    SystemDirectoryPage list(SystemDirectoryKind kind, SystemAccessFilters filters = {}, int page = 1) const
    {
        auto outcome = awaitOutcome(api.list(kind, SystemAccessQuery(page, 10, std::move(filters))));
        if (!outcome.value) {
            qWarning("%s", qPrintable(failureMessage(outcome.error)));
            return {};
        }
        return *outcome.value;
    }

    // Serves both new and edited records; the form alone decides which it is. The failure is
    // logged because the bool keeps no reason.
    bool save(SystemDirectoryForm form) const
    {
        const auto outcome = awaitOutcome(api.save(std::move(form)));
        if (outcome.error) {
            qWarning("%s", qPrintable(failureMessage(outcome.error)));
        }
        return !outcome.error;
    }

    DesktopSystemDirectoryApi api;
};

// Gives the number of levels in a tree. An empty list counts as one level less than the depth it
// was reached at, so no nodes give 0, and a root with one child gives 2: the child's list is at
// depth 2 and the empty list below it, reached at depth 3, also gives 2.
int deepest(const QList<SystemTreeNode> &nodes, int depth = 1)
{
    int most = nodes.isEmpty() ? depth - 1 : depth;
    for (const SystemTreeNode &node : nodes) {
        most = std::max(most, deepest(node.children, depth + 1));
    }
    return most;
}

bool anyDisabled(const QList<SystemTreeNode> &nodes)
{
    for (const SystemTreeNode &root : nodes) {
        // Goes through the nodes that all() gives for each top-level node, so a disabled
        // department below the top counts too.
        for (const SystemTreeNode *node : root.all()) {
            if (node->disabled) {
                return true;
            }
        }
    }
    return false;
}

// Returns a pointer into the page's own rows, or null without a match. The page must outlive the
// pointer, so do not pass a temporary.
const SystemDirectoryRecord *named(const SystemDirectoryPage &page, const QString &key, const QString &text)
{
    for (const SystemDirectoryRecord &record : page.rows) {
        if (record.text(key) == text) {
            return &record;
        }
    }
    return nullptr;
}

// The shared rows of all four tests: each one runs for the factory tenant and then for the av
// tenant.
void demoTenantRows()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

} // namespace

// Each demo tenant keeps its own organisation directory under 系统管理: a department tree that the users'
// page follows, posts across departments, dictionaries of every list class that the app's own
// dictionary reads come from, formatted notices; filtered, paged and exported as the service does.
class TestDemoSystemDirectory final : public QObject
{
    Q_OBJECT

private slots:
    void departments_data() { demoTenantRows(); }
    void departments();
    void posts_data() { demoTenantRows(); }
    void posts();
    void dictionaries_data() { demoTenantRows(); }
    void dictionaries();
    void notices_data() { demoTenantRows(); }
    void notices();
};

void TestDemoSystemDirectory::departments()
{
    QFETCH(bool, av);
    DemoDirectoryWorld world(av);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(routers.value, qPrintable(failureMessage(routers.error)));
    // The menu is resolved as the app does it, so each code shows that the page can be reached and
    // not only that its data exists.
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(routers.value->data));
    for (const char *code : {"system_department_management", "system_post_management",
                             "system_dictionary_management", "system_notice_management"}) {
        QVERIFY2(features.contains(QString::fromLatin1(code)), code);
    }

    using Kind = SystemDirectoryKind;
    const SystemDirectoryPage all = world.list(Kind::departments);
    QVERIFY(all.rows.size() >= 5);
    // The departments must arrive whole in one answer: the total equals the rows received although
    // the query asked for pages of ten.
    QCOMPARE(all.total, all.rows.size());
    const auto trees = awaitOutcome(world.api.departments(Kind::departments));
    QVERIFY(trees.value);
    // Three levels and a disabled department are needed for the tree to show nesting and its
    // disabled state.
    QVERIFY(deepest(*trees.value) >= 3);
    QVERIFY(anyDisabled(*trees.value));
    const SystemDirectoryPage disabled =
        world.list(Kind::departments, {{QStringLiteral("status"), QStringLiteral("1")}});
    // Without this check an empty answer would pass the loop below unseen.
    QVERIFY(!disabled.rows.isEmpty());
    for (const SystemDirectoryRecord &record : disabled.rows) {
        QCOMPARE(record.text(QStringLiteral("status")), QStringLiteral("1"));
    }

    // A new department under the first root shows in the users' department tree; removed, it goes.
    const QString root = all.rows.front().id();
    // The form gets no id, only a parent and a name, so saving it makes a new department.
    SystemDirectoryForm form(Kind::departments);
    form.setText(QStringLiteral("parentId"), root);
    form.setText(QStringLiteral("deptName"), QStringLiteral("演示新部门"));
    QVERIFY(world.save(form));
    const SystemDirectoryPage found =
        world.list(Kind::departments, {{QStringLiteral("deptName"), QStringLiteral("演示新部门")}});
    QCOMPARE(found.rows.size(), 1);
    QCOMPARE(found.rows.front().text(QStringLiteral("parentId")), root);
    // The users' page reads its tree from another route. The search runs over the JSON text, which
    // works for Chinese names because dump() leaves them unescaped by default.
    const auto userTree = awaitOutcome(world.operations().get(QStringLiteral("/system/user/deptTree"), {}));
    QVERIFY(userTree.value);
    QVERIFY(QString::fromStdString(userTree.value->data.dump()).contains(QStringLiteral("演示新部门")));
    // The form reads the record back; a refused removal (the root has children) keeps it.
    const auto editor = awaitOutcome(world.api.editor(Kind::departments, found.rows.front().id(), {}));
    QVERIFY(editor.value);
    QCOMPARE(editor.value->form.text(QStringLiteral("deptName")), QStringLiteral("演示新部门"));
    // Tried while the new department still hangs below the root, so the root certainly has a child
    // at this point.
    QVERIFY(awaitOutcome(world.api.remove(Kind::departments, {root})).error);
    const auto removed = awaitOutcome(world.api.remove(Kind::departments, {found.rows.front().id()}));
    // The failure text adds how many delete requests reached the service and how many departments
    // remain, which tells a request that was not sent from one that was refused.
    QVERIFY2(
        !removed.error,
        qPrintable(failureMessage(removed.error) +
                   QStringLiteral(" after %1 deletes, %2 left")
                       .arg(world.fixture.service
                                .requests("DELETE", "/system/dept/" + found.rows.front().id().toStdString())
                                .size())
                       .arg(world.list(Kind::departments).rows.size())));
    // Back to the starting count: the new department is gone and the refused removal took nothing
    // with it.
    QCOMPARE(world.list(Kind::departments).rows.size(), all.rows.size());
}

void TestDemoSystemDirectory::posts()
{
    QFETCH(bool, av);
    DemoDirectoryWorld world(av);
    QVERIFY(world.signedIn);
    using Kind = SystemDirectoryKind;
    const SystemDirectoryPage first = world.list(Kind::posts);
    QVERIFY(first.total >= 5);
    // A set, so that posts of the same department count once and its size is the number of
    // departments seen on the first page.
    QSet<QString> departments;
    for (const SystemDirectoryRecord &record : first.rows) {
        departments.insert(record.text(QStringLiteral("deptId")));
        QVERIFY(!record.text(QStringLiteral("deptName")).isEmpty());
    }
    QVERIFY(departments.size() >= 3);
    // The sidebar's department lists its posts and those of the departments below it.
    const auto tree = awaitOutcome(world.api.departments(Kind::posts));
    QVERIFY(tree.value && !tree.value->isEmpty());
    const QString root = tree.value->front().id;
    // belongDeptId covers a whole branch, so the root must give as many posts as no filter at all.
    QCOMPARE(world.list(Kind::posts, {{QStringLiteral("belongDeptId"), root}}).total, first.total);
    const QString one = first.rows.front().text(QStringLiteral("deptId"));
    // deptId, in contrast, narrows to a single department: it must find at least the post it was
    // taken from, yet fewer than all.
    const SystemDirectoryPage own = world.list(Kind::posts, {{QStringLiteral("deptId"), one}});
    QVERIFY(own.total >= 1 && own.total < first.total);

    // A new post is listed, exported and removed.
    SystemDirectoryForm form(Kind::posts);
    // The new post goes into a department that is known to exist, as its id came from a listed
    // post.
    form.setText(QStringLiteral("deptId"), one);
    form.setText(QStringLiteral("postCode"), QStringLiteral("demo_new"));
    form.setText(QStringLiteral("postName"), QStringLiteral("演示岗位"));
    QVERIFY(world.save(form));
    const SystemDirectoryPage found =
        world.list(Kind::posts, {{QStringLiteral("postName"), QStringLiteral("演示岗位")}});
    QCOMPARE(found.total, 1);
    const auto workbook = awaitOutcome(world.api.exportList(Kind::posts, SystemAccessQuery(1, 10, {})));
    QVERIFY2(workbook.value, qPrintable(failureMessage(workbook.error)));
    // An xlsx workbook is a zip archive, and those begin with the letters PK. An error answer in
    // JSON would fail here.
    QVERIFY(workbook.value->startsWith("PK"));
    QVERIFY(!awaitOutcome(world.api.remove(Kind::posts, {found.rows.front().id()})).error);
    // Compares totals and not rows, since the list may run over more than one page.
    QCOMPARE(world.list(Kind::posts).total, first.total);
}

void TestDemoSystemDirectory::dictionaries()
{
    QFETCH(bool, av);
    DemoDirectoryWorld world(av);
    QVERIFY(world.signedIn);
    using Kind = SystemDirectoryKind;
    const SystemDirectoryPage types = world.list(Kind::dictionaryTypes);
    // More than ten types are needed for the first page to be full and the second to have rows.
    QVERIFY(types.total > 10);
    QCOMPARE(types.rows.size(), 10);
    QVERIFY(!world.list(Kind::dictionaryTypes, {}, 2).rows.isEmpty());
    // A full type name must find exactly one type, so no other type may match it.
    const SystemDirectoryPage notice =
        world.list(Kind::dictionaryTypes, {{QStringLiteral("dictType"), QStringLiteral("sys_notice_type")}});
    QCOMPARE(notice.total, 1);

    // Every list class shows in some dictionary's entries.
    QSet<QString> classes;
    // Rounds the page count up: 23 types give (23 + 9) / 10 = 3 pages, and 20 give 2. Every type
    // is visited, and the classes of the first ten entries of each are gathered.
    for (int page = 1; page <= (types.total + 9) / 10; ++page) {
        for (const SystemDirectoryRecord &type : world.list(Kind::dictionaryTypes, {}, page).rows) {
            const SystemDirectoryPage data = world.list(
                Kind::dictionaryData, {{QStringLiteral("dictType"), type.text(QStringLiteral("dictType"))}});
            for (const SystemDirectoryRecord &entry : data.rows) {
                classes.insert(entry.text(QStringLiteral("listClass")));
            }
        }
    }
    for (const char *listClass : {"primary", "success", "info", "warning", "danger", "default", ""}) {
        // The class is also the failure message, so a run names the one that no entry uses.
        QVERIFY2(classes.contains(QString::fromLatin1(listClass)), listClass);
    }

    // A new entry is what the app's dictionary reads give back.
    SystemDirectoryForm form(Kind::dictionaryData);
    // The entry is attached to the notice types by this type name, the same one the app's read
    // below asks for.
    form.setText(QStringLiteral("dictType"), QStringLiteral("sys_notice_type"));
    form.setText(QStringLiteral("dictLabel"), QStringLiteral("演示类型"));
    form.setText(QStringLiteral("dictValue"), QStringLiteral("9"));
    QVERIFY(world.save(form));
    // This is the route for reading one dictionary by its type, separate from the list the
    // directory page uses. The new label must be there right after the save, before the cache
    // refresh below.
    const auto read =
        awaitOutcome(world.operations().get(QStringLiteral("/system/dict/data/type/sys_notice_type"), {}));
    QVERIFY(read.value);
    QVERIFY(QString::fromStdString(read.value->data.dump()).contains(QStringLiteral("演示类型")));
    QVERIFY(!awaitOutcome(world.api.refreshDictionaryCache()).error);
    const auto workbook = awaitOutcome(world.api.exportList(
        Kind::dictionaryData,
        SystemAccessQuery(1, 10, {{QStringLiteral("dictType"), QStringLiteral("sys_notice_type")}})));
    QVERIFY2(workbook.value, qPrintable(failureMessage(workbook.error)));
    QVERIFY(workbook.value->startsWith("PK"));
    // Kept in a named variable because `added` points into its rows; the entry's id is needed for
    // the removal.
    const SystemDirectoryPage entries =
        world.list(Kind::dictionaryData, {{QStringLiteral("dictType"), QStringLiteral("sys_notice_type")}});
    const SystemDirectoryRecord *added =
        named(entries, QStringLiteral("dictLabel"), QStringLiteral("演示类型"));
    // Stops here when the entry is not found, as the next line dereferences the pointer.
    QVERIFY(added);
    QVERIFY(!awaitOutcome(world.api.remove(Kind::dictionaryData, {added->id()})).error);
}

void TestDemoSystemDirectory::notices()
{
    QFETCH(bool, av);
    DemoDirectoryWorld world(av);
    QVERIFY(world.signedIn);
    using Kind = SystemDirectoryKind;
    const SystemDirectoryPage all = world.list(Kind::notices);
    QVERIFY(all.total >= 3);
    // One notice with bold text is enough; the others may be plain.
    bool formatted = false;
    for (const SystemDirectoryRecord &record : all.rows) {
        formatted = formatted || record.text(QStringLiteral("noticeContent")).contains(QStringLiteral("<b>"));
    }
    QVERIFY(formatted);
    // Each notice is written by a person of the tenant and a company it names is the tenant's own (the
    // seed named "上海工建" and "深圳演艺" and had 财务部 write one).
    const DemoTenantPeople &people = demoPeople(av);
    for (const SystemDirectoryRecord &record : all.rows) {
        const std::string author = record.text(QStringLiteral("createByName")).toStdString();
        // The author is compared by nickname with the people of this tenant, so a notice carrying
        // a department's name or a person of the other tenant fails, and the message shows that
        // author.
        QVERIFY2(std::any_of(people.people.begin(), people.people.end(),
                             [&author](const DemoPerson &person) { return person.nickName == author; }),
                 author.c_str());
        const QString title = record.text(QStringLiteral("noticeTitle"));
        // Only titles that speak of a company or of the year-end stocktaking are held to this:
        // they must begin with the tenant's own company name.
        if (title.contains(QStringLiteral("公司")) || title.contains(QStringLiteral("年终盘点"))) {
            QVERIFY2(title.startsWith(QString::fromStdString(people.company)), qPrintable(title));
        }
    }
    const auto choices = awaitOutcome(world.api.noticeChoices());
    QVERIFY(choices.value);
    // The choices are looked up by dictionary name; both lists must have entries for the notice
    // form to offer a type and a status.
    QVERIFY(!choices.value->value(QStringLiteral("sys_notice_type")).isEmpty());
    QVERIFY(!choices.value->value(QStringLiteral("sys_notice_status")).isEmpty());
    const SystemDirectoryPage typed =
        world.list(Kind::notices, {{QStringLiteral("noticeType"), QStringLiteral("1")}});
    // Strictly fewer than all, so the filter really leaves something out, and at least one, so it
    // does not simply match nothing.
    QVERIFY(typed.total >= 1 && typed.total < all.total);

    // A new notice keeps its formatting; edited, it keeps its id; removed, it goes.
    SystemDirectoryForm form(Kind::notices);
    form.setText(QStringLiteral("noticeTitle"), QStringLiteral("演示通知"));
    form.setText(QStringLiteral("noticeType"), QStringLiteral("2"));
    // The markup is the point of this text: the italic part has to come back unescaped.
    form.setText(QStringLiteral("noticeContent"), QStringLiteral("<p><i>演示</i>内容</p>"));
    QVERIFY(world.save(form));
    const SystemDirectoryPage found =
        world.list(Kind::notices, {{QStringLiteral("noticeTitle"), QStringLiteral("演示通知")}});
    QCOMPARE(found.total, 1);
    // Looks only for the italic part, so the markup around it may come back in another form.
    QVERIFY(found.rows.front().text(QStringLiteral("noticeContent")).contains(QStringLiteral("<i>演示</i>")));
    // Its author is the signed-in user (it was listed without one).
    QCOMPARE(found.rows.front().text(QStringLiteral("createByName")),
             QString::fromStdString(people.signedIn().nickName));
    const auto editor = awaitOutcome(world.api.editor(Kind::notices, found.rows.front().id(), {}));
    QVERIFY(editor.value);
    // A copy that can be changed, taken from the form the service filled. Starting from it, and
    // not from a blank form, is what makes the save an edit of the same notice.
    SystemDirectoryForm edited = editor.value->form;
    edited.setText(QStringLiteral("noticeTitle"), QStringLiteral("演示通知（改）"));
    QVERIFY(world.save(edited));
    // The search text occurs only in the new title, so a match shows that the change was stored.
    const SystemDirectoryPage renamed =
        world.list(Kind::notices, {{QStringLiteral("noticeTitle"), QStringLiteral("（改）")}});
    QCOMPARE(renamed.total, 1);
    // With exactly one match under the same id, the edit replaced the notice and did not add a
    // second one.
    QCOMPARE(renamed.rows.front().id(), found.rows.front().id());
    QVERIFY(!awaitOutcome(world.api.remove(Kind::notices, {renamed.rows.front().id()})).error);
    // The total is back where it began, which also rules out a leftover from the edit.
    QCOMPARE(world.list(Kind::notices).total, all.total);
}

APP_TEST_GUILESS_MAIN(TestDemoSystemDirectory)
#include "test_demo_system_directory.moc"
