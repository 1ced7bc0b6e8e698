/*
 * Drives the project picker widget against a gateway whose search replies the test releases by
 * hand. A search goes from the picker through the two controllers to loadProjects, which records
 * the keyword and suspends until the test sets a value or an exception. This lets the tests answer
 * out of order, fail a search or reply after the picker is gone. Results arrive through the event
 * loop, so the tests wait for a state before checking it.
 */
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/invoice_apply_controller.h"
#include "features/invoices/invoice_apply_gateway.h"
#include "features/invoices/pages/invoice_project_select.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"
#include "support/held_replies.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

using namespace invoiceform;

namespace {

// A gateway whose project searches are held until the test answers them, in any order.
class HeldProjectGateway final : public InvoiceApplyGateway
{
public:
    // Grows in step with held: the reply at an index belongs to the keyword at the same index.
    QStringList keywords;
    QList<SharedResult<QList<InvoiceProjectVo>>> held;

    QCoro::Task<QList<invoiceform::DictOption>> loadDict(QString) override { co_return {}; }
    QCoro::Task<QList<invoiceform::InvoiceProfileVo>> loadProfiles() override { co_return {}; }
    QCoro::Task<QList<invoiceform::InvoiceItemVo>> loadInvoiceItems() override { co_return {}; }
    QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> loadIssuers() override { co_return {}; }
    // Records the call before suspending, so a test can check the keyword while the search is
    // still open. The copy put in held and the awaited one must share their state, since the test
    // answers through the copy.
    QCoro::Task<QList<InvoiceProjectVo>> loadProjects(QString, QString keyword) override
    {
        keywords.append(keyword);
        SharedResult<QList<InvoiceProjectVo>> reply;
        held.append(reply);
        co_return co_await reply;
    }
    QCoro::Task<invoiceform::InvoiceApplyRequest> loadForEdit(QString) override { co_return {}; }
    QCoro::Task<void> submit(invoiceform::InvoiceApplyRequest) override { co_return; }
    QCoro::Task<void> update(invoiceform::InvoiceApplyRequest) override { co_return; }
};

InvoiceProjectVo selectableProject(const QString &id, const QString &name)
{
    InvoiceProjectVo made;
    made.projectId = id;
    made.projectName = name;
    return made;
}

QStringList names(const QList<DesktopInvoiceProject> &projects)
{
    QStringList found;
    for (const DesktopInvoiceProject &project : projects) {
        found.append(project.projectName);
    }
    return found;
}

// Owns what a picker needs to run. It keeps its own pointer to the gateway, so that a test can
// inspect the keywords and release replies.
struct PickerWorld
{
    std::shared_ptr<HeldProjectGateway> gateway = std::make_shared<HeldProjectGateway>();
    DesktopInvoiceApplyController *controller =
        new DesktopInvoiceApplyController(new InvoiceApplyController(gateway));
    QWidget window;

    PickerWorld()
    {
        new QVBoxLayout(&window);
        window.resize(400, 300);
        // The window has to be visible, because the tests click, type and wait for keyboard focus.
        window.show();
    }
    ~PickerWorld()
    {
        controller->dispose();
        delete controller;
    }

    // The window is the parent and owns the picker, so callers need not delete it. Passing no
    // profile id gives the variant without a search.
    InvoiceProjectSelect *picker(std::optional<QString> profileId)
    {
        auto *made = new InvoiceProjectSelect(controller, std::move(profileId), &window);
        window.layout()->addWidget(made);
        made->show();
        return made;
    }
};

} // namespace

class TestInvoiceProjectSelect final : public QObject
{
    Q_OBJECT

private slots:
    void withoutProfileSearchesNothing_data();
    void withoutProfileSearchesNothing();
    void onlyTheLatestReplyCounts();
    void failedSearchOffersARetry();
    void replyAfterRemovalIsDropped();
    void projectLabels_data();
    void projectLabels();
};

// An unset profile id and a set but empty one must behave alike.
void TestInvoiceProjectSelect::withoutProfileSearchesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("profileId");
    QTest::newRow("none") << std::optional<QString>();
    QTest::newRow("empty id") << std::optional<QString>(QString());
}

void TestInvoiceProjectSelect::withoutProfileSearchesNothing()
{
    QFETCH(std::optional<QString>, profileId);
    PickerWorld world;
    InvoiceProjectSelect *picker = world.picker(profileId);
    int missing = 0;
    picker->setOnProfileMissing([&missing] { ++missing; });
    // Without a profile there is no search select, just an input that shows the placeholder text.
    QVERIFY(!picker->searchSelect());
    QCOMPARE(picker->missingProfileInput()->displayText(), QStringLiteral("请选择项目名称"));
    QTest::mouseClick(picker->missingProfileInput(), Qt::LeftButton);
    picker->search(QStringLiteral("园区"));
    // One call comes from the click and one from search(). Both report the missing profile instead
    // of reaching the gateway.
    QCOMPARE(missing, 2);
    QVERIFY(world.gateway->keywords.isEmpty());
}

void TestInvoiceProjectSelect::onlyTheLatestReplyCounts()
{
    PickerWorld world;
    InvoiceProjectSelect *picker = world.picker(QStringLiteral("P1"));
    DesktopSearchSelect<DesktopInvoiceProject> *select = picker->searchSelect();
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QTRY_VERIFY(select->searchField()->lineEdit()->hasFocus());
    QTest::keyClicks(select->searchField()->lineEdit(), QStringLiteral("ab"));
    // Opening the list searches with an empty keyword and each typed letter searches again, so
    // three replies are now open: 0 for "", 1 for "a" and 2 for "ab".
    QCOMPARE(world.gateway->keywords, (QStringList{"", "a", "ab"}));
    QVERIFY(picker->isLoading());
    QCOMPARE(select->listView()->model()->index(0, 0).data().toString(), QStringLiteral("正在加载…"));

    // The newest search is answered first, which alone must end the loading state even though two
    // older ones are still open.
    world.gateway->held[2].setValue({selectableProject(QStringLiteral("1"), QStringLiteral("ab 项目"))});
    QVERIFY(waitUntil([&] { return !picker->isLoading(); }));
    // The older replies arrive later and change nothing.
    world.gateway->held[1].setValue({selectableProject(QStringLiteral("2"), QStringLiteral("a 项目"))});
    // The oldest search fails late; this must not turn the successful state into a failed one.
    world.gateway->held[0].setException(std::make_exception_ptr(StateError(QStringLiteral("断开"))));
    // Nothing visible is expected to change, so there is no condition to wait for. The fixed pause
    // gives the late replies time to be handled before the checks.
    QTest::qWait(50);
    QCOMPARE(names(picker->results()), QStringList{"ab 项目"});
    QVERIFY(!picker->isLoading());
    QVERIFY(!picker->isFailed());

    QList<DesktopInvoiceProject> picked;
    picker->setOnPicked([&picked](const DesktopInvoiceProject &chosen) { picked.append(chosen); });
    // Return in the search field picks the one remaining result, which shows that the list holds
    // project 1 from the latest reply.
    QTest::keyClick(select->searchField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.front().projectId, QStringLiteral("1"));
}

void TestInvoiceProjectSelect::failedSearchOffersARetry()
{
    PickerWorld world;
    InvoiceProjectSelect *picker = world.picker(QStringLiteral("P1"));
    picker->search(QStringLiteral("园"));
    // The first search succeeds so that there are results to lose; otherwise the checks for an
    // empty list would prove nothing.
    world.gateway->held[0].setValue({selectableProject(QStringLiteral("1"), QStringLiteral("园区改造"))});
    QVERIFY(waitUntil([&] { return picker->results().size() == 1; }));
    picker->search(QStringLiteral("园区"));
    // A new search empties the results at once.
    QVERIFY(picker->results().isEmpty());
    world.gateway->held[1].setException(std::make_exception_ptr(StateError(QStringLiteral("断开"))));
    QVERIFY(waitUntil([&] { return picker->isFailed(); }));
    QVERIFY(picker->results().isEmpty());
    QCOMPARE(picker->searchSelect()->listView()->model()->index(0, 0).data().toString(),
             QStringLiteral("加载失败，点击重试"));
    // Row 0 holds the failure text and acts as the retry button. Picking it sends a third request,
    // after "园" and "园区", and replaces the failed state with loading.
    picker->searchSelect()->listView()->pick(0);
    QCOMPARE(world.gateway->keywords.size(), 3);
    QVERIFY(picker->isLoading());
    QVERIFY(!picker->isFailed());
}

// Deletes the picker while its search is open. The late reply then has to pass without touching
// the deleted widget; QPointer turns null on deletion.
void TestInvoiceProjectSelect::replyAfterRemovalIsDropped()
{
    PickerWorld world;
    QPointer<InvoiceProjectSelect> picker = world.picker(QStringLiteral("P1"));
    // An empty keyword still sends a request, so held[0] exists for the late answer.
    picker->search(QString());
    delete picker.data();
    world.gateway->held[0].setValue({selectableProject(QStringLiteral("1"), QStringLiteral("园区改造"))});
    QTest::qWait(20);
    QVERIFY(!picker);
}

void TestInvoiceProjectSelect::projectLabels_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named") << "101"
                           << "园区改造"
                           << "园区改造";
    QTest::newRow("blank") << "101"
                           << "  "
                           << "项目名称未提供";
    QTest::newRow("empty") << "101"
                           << ""
                           << "项目名称未提供";
    // A name that merely repeats the id tells the user nothing, so it gets the same substitute
    // text as a blank one.
    QTest::newRow("only its id") << "101"
                                 << "101"
                                 << "项目名称未提供";
}

void TestInvoiceProjectSelect::projectLabels()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    DesktopInvoiceProject made;
    made.projectId = id;
    made.projectName = name;
    // The label is computed by a static function, so no picker, window or gateway is needed here.
    QCOMPARE(InvoiceProjectSelect::projectLabel(made), shown);
}

APP_TEST_MAIN(TestInvoiceProjectSelect)
#include "test_invoice_project_select.moc"
