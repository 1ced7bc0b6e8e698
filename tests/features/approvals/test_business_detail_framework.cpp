#include "core/async/shared_result.h"
#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_controller.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/business/business_detail_repository.h"

#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

using Presentation = BusinessDetailPresentation;

Presentation presentationNamed(const QString &subtitle)
{
    Presentation presentation;
    presentation.title = QStringLiteral("测试详情");
    presentation.subtitle = subtitle;
    return presentation;
}

QCoro::Task<QString> readyText(QString text)
{
    co_return text;
}

QCoro::Task<QString> failedText(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return QString();
}

// Reads "data:<id>" and records every id it was asked for; fails with `failure` when one is set.
struct RecordingSource
{
    std::shared_ptr<QStringList> ids = std::make_shared<QStringList>();
    std::exception_ptr failure;

    QCoro::Task<QString> fetch(QString businessId) const
    {
        ids->append(businessId);
        return failure ? failedText(failure) : readyText(QStringLiteral("data:") + businessId);
    }
};

Presentation echoPresentation(const QString &data)
{
    return presentationNamed(data);
}

// A directory whose project type reads through a recording source.
struct ProviderWorld
{
    std::shared_ptr<RecordingSource> source = std::make_shared<RecordingSource>();
    std::shared_ptr<const BusinessDetailProvider> provider =
        std::make_shared<const TypedBusinessDetailProvider<QString>>(
            [source = source](QString businessId) { return source->fetch(std::move(businessId)); },
            &echoPresentation);
    BusinessDetailRepository repository{
        AppBusinessDirectory::standard().withDetailProviders({{AppBusinessType::project, provider}})};
};

QCoro::Task<Presentation> awaitResult(SharedResult<Presentation> result)
{
    co_return co_await result;
}

// Loads that the test ends one by one, with the arguments each was started with.
struct PendingLoads
{
    QList<SharedResult<Presentation>> results;
    QList<QPair<QString, AppBusinessType>> calls;
};

BusinessDetailLoader pendingLoader(std::shared_ptr<PendingLoads> pending)
{
    return [pending](QString businessId, AppBusinessType businessType) {
        pending->calls.append({businessId, businessType});
        SharedResult<Presentation> result;
        pending->results.append(result);
        return awaitResult(result);
    };
}

// A load whose caller is watched until it ends.
struct Watched
{
    std::shared_ptr<Outcome<Presentation>> outcome = std::make_shared<Outcome<Presentation>>();
    QCoro::Task<void> recorder;

    explicit Watched(QCoro::Task<Presentation> task)
        : recorder(recordOutcome(std::move(task), outcome))
    {}
    bool ended() const
    {
        return waitUntil([this] { return outcome->done; });
    }
};

QString frameworkMessageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("<not an ApiException>");
    }
}

std::exception_ptr failureOfKind(const QString &kind)
{
    if (kind == QLatin1String("api")) {
        return std::make_exception_ptr(ApiException(QStringLiteral("服务暂不可用"), 200, 500));
    }
    if (kind == QLatin1String("format")) {
        return std::make_exception_ptr(FormatError(QStringLiteral("bad json")));
    }
    return std::make_exception_ptr(StateError(QStringLiteral("not ready")));
}

} // namespace

class TestBusinessDetailFramework final : public QObject
{
    Q_OBJECT

private slots:
    void blankIdFailsBeforeAnyRead_data();
    void blankIdFailsBeforeAnyRead();
    void typesWithoutDetail_data();
    void typesWithoutDetail();
    void idReachesTheSourceTrimmed();
    void sourceFailurePassesUnchanged();
    void sharedProviderServesEveryTypeAlike();

    void loadPublishesLoadingThenContent();
    void failureIsKeptAndRethrown_data();
    void failureIsKeptAndRethrown();
    void newLoadDropsTheShownPresentation();
    void olderLoadPublishesNothing_data();
    void olderLoadPublishesNothing();
    void resetDuringLoadKeepsInitial_data();
    void resetDuringLoadKeepsInitial();
    void goneControllerPublishesNothing_data();
    void goneControllerPublishesNothing();

    void toneFromStatusVocabulary_data();
    void toneFromStatusVocabulary();
    void valueKindTexts();
};

void TestBusinessDetailFramework::blankIdFailsBeforeAnyRead_data()
{
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<bool>("throughRepository");
    QTest::newRow("empty") << "" << AppBusinessType::project << true;
    QTest::newRow("blanks") << "   " << AppBusinessType::project << true;
    QTest::newRow("blanks before the type check") << " \t " << AppBusinessType::unknown << true;
    QTest::newRow("typed provider itself") << "  " << AppBusinessType::project << false;
}

void TestBusinessDetailFramework::blankIdFailsBeforeAnyRead()
{
    QFETCH(QString, businessId);
    QFETCH(AppBusinessType, type);
    QFETCH(bool, throughRepository);
    ProviderWorld world;
    const auto outcome = awaitOutcome(throughRepository ? world.repository.load(businessId, type)
                                                        : world.provider->load(businessId));
    QVERIFY(outcome.done);
    QVERIFY(!outcome.value);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.name(), QStringLiteral("businessId"));
        QCOMPARE(error.message(), QStringLiteral("must not be empty"));
        QCOMPARE(error.value(), businessId);
    } catch (...) {
        QFAIL(qPrintable(failureMessage(outcome.error)));
    }
    QVERIFY(world.source->ids->isEmpty());
}

void TestBusinessDetailFramework::typesWithoutDetail_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << AppBusinessType::unknown << "无法识别业务类型，无法加载详情";
    QTest::newRow("av offset record") << AppBusinessType::avOffsetRecord << "该业务类型暂不支持详情";
    QTest::newRow("type whose provider is not attached")
        << AppBusinessType::projectPayment << "该业务类型暂不支持详情";
}

void TestBusinessDetailFramework::typesWithoutDetail()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QString, message);
    ProviderWorld world;
    const auto outcome = awaitOutcome(world.repository.load(QStringLiteral("42"), type));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(frameworkMessageOf(outcome.error), message);
    QCOMPARE(AppError::messageOf(outcome.error), message);
    QVERIFY(world.source->ids->isEmpty());
}

void TestBusinessDetailFramework::idReachesTheSourceTrimmed()
{
    ProviderWorld world;
    const auto outcome =
        awaitOutcome(world.repository.load(QStringLiteral(" \t42 "), AppBusinessType::project));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*world.source->ids, QStringList{QStringLiteral("42")});
    QCOMPARE(outcome.value->subtitle, QStringLiteral("data:42"));
}

void TestBusinessDetailFramework::sourceFailurePassesUnchanged()
{
    ProviderWorld world;
    world.source->failure = std::make_exception_ptr(ApiException(QStringLiteral("项目不存在"), 200, 500));
    const auto outcome = awaitOutcome(world.repository.load(QStringLiteral("42"), AppBusinessType::project));
    QVERIFY(outcome.done && !outcome.value);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ApiException &error) {
        QCOMPARE(error.message(), QStringLiteral("项目不存在"));
        QCOMPARE(error.bodyCode(), std::optional<int>(500));
    } catch (...) {
        QFAIL(qPrintable(failureMessage(outcome.error)));
    }
}

void TestBusinessDetailFramework::sharedProviderServesEveryTypeAlike()
{
    ProviderWorld world;
    const QList<AppBusinessType> batch = {AppBusinessType::wagePayment, AppBusinessType::performancePayment,
                                          AppBusinessType::batchReimbursementPayment,
                                          AppBusinessType::supplierPayablePayment,
                                          AppBusinessType::batchPayment};
    AppBusinessDetailProviders providers;
    for (AppBusinessType type : batch) {
        providers.insert(type, world.provider);
    }
    const BusinessDetailRepository repository(
        AppBusinessDirectory::standard().withDetailProviders(providers));
    for (AppBusinessType type : batch) {
        QCOMPARE(repository.directory().detailProviderFor(type), world.provider);
        const auto outcome = awaitOutcome(repository.load(QStringLiteral("7001"), type));
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(*outcome.value, presentationNamed(QStringLiteral("data:7001")));
    }
}

void TestBusinessDetailFramework::loadPublishesLoadingThenContent()
{
    auto pending = std::make_shared<PendingLoads>();
    BusinessDetailController controller(pendingLoader(pending));
    QSignalSpy changes(&controller, &ChangeNotifier::changed);
    QCOMPARE(controller.state().status, AppLoadStatus::initial);

    Watched load(controller.load(QStringLiteral("1003"), AppBusinessType::project));
    QCOMPARE(pending->calls.size(), 1);
    QCOMPARE(pending->calls.first().first, QStringLiteral("1003"));
    QCOMPARE(pending->calls.first().second, AppBusinessType::project);
    QCOMPARE(controller.state().status, AppLoadStatus::loading);
    QVERIFY(!controller.state().data && !controller.state().error);
    QCOMPARE(changes.size(), 1);

    pending->results.first().setValue(presentationNamed(QStringLiteral("工程 A")));
    QVERIFY(load.ended());
    QCOMPARE(load.outcome->value, std::optional(presentationNamed(QStringLiteral("工程 A"))));
    QCOMPARE(controller.state().status, AppLoadStatus::content);
    QCOMPARE(controller.state().data, std::optional(presentationNamed(QStringLiteral("工程 A"))));
    QCOMPARE(changes.size(), 2);
}

void TestBusinessDetailFramework::failureIsKeptAndRethrown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("service refusal") << "api"
                                     << "服务暂不可用";
    QTest::newRow("malformed reply") << "format"
                                     << "数据解析失败，请稍后重试";
    QTest::newRow("state error") << "state"
                                 << "加载失败，请稍后重试";
}

void TestBusinessDetailFramework::failureIsKeptAndRethrown()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    auto pending = std::make_shared<PendingLoads>();
    BusinessDetailController controller(pendingLoader(pending));
    Watched load(controller.load(QStringLiteral("1003"), AppBusinessType::project));
    const std::exception_ptr failure = failureOfKind(kind);
    pending->results.first().setException(failure);
    QVERIFY(load.ended());
    QVERIFY(!load.outcome->value);
    QCOMPARE(failureMessage(load.outcome->error), failureMessage(failure));
    QCOMPARE(controller.state().status, AppLoadStatus::error);
    QVERIFY(controller.state().error);
    QCOMPARE(controller.state().error->message, message);
    QVERIFY(!controller.state().data);
}

void TestBusinessDetailFramework::newLoadDropsTheShownPresentation()
{
    auto pending = std::make_shared<PendingLoads>();
    BusinessDetailController controller(pendingLoader(pending));
    Watched first(controller.load(QStringLiteral("1"), AppBusinessType::project));
    pending->results[0].setValue(presentationNamed(QStringLiteral("一")));
    QVERIFY(first.ended());
    QCOMPARE(controller.state().status, AppLoadStatus::content);

    Watched second(controller.load(QStringLiteral("2"), AppBusinessType::project));
    QCOMPARE(controller.state().status, AppLoadStatus::loading);
    QVERIFY(!controller.state().data);
    pending->results[1].setValue(presentationNamed(QStringLiteral("二")));
    QVERIFY(second.ended());
}

void TestBusinessDetailFramework::olderLoadPublishesNothing_data()
{
    QTest::addColumn<bool>("olderFails");
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("older succeeds first") << false << true;
    QTest::newRow("older fails first") << true << true;
    QTest::newRow("older succeeds last") << false << false;
    QTest::newRow("older fails last") << true << false;
}

void TestBusinessDetailFramework::olderLoadPublishesNothing()
{
    QFETCH(bool, olderFails);
    QFETCH(bool, olderEndsFirst);
    auto pending = std::make_shared<PendingLoads>();
    BusinessDetailController controller(pendingLoader(pending));
    Watched older(controller.load(QStringLiteral("1"), AppBusinessType::project));
    Watched newer(controller.load(QStringLiteral("2"), AppBusinessType::project));
    QSignalSpy changes(&controller, &ChangeNotifier::changed);
    const auto endOlder = [&] {
        if (olderFails) {
            pending->results[0].setException(failureOfKind(QStringLiteral("api")));
        } else {
            pending->results[0].setValue(presentationNamed(QStringLiteral("旧")));
        }
    };

    if (olderEndsFirst) {
        endOlder();
        QVERIFY(older.ended());
        QCOMPARE(controller.state().status, AppLoadStatus::loading);
        QCOMPARE(changes.size(), 0);
    }
    pending->results[1].setValue(presentationNamed(QStringLiteral("新")));
    QVERIFY(newer.ended());
    QCOMPARE(changes.size(), 1);
    if (!olderEndsFirst) {
        endOlder();
        QVERIFY(older.ended());
        QCOMPARE(changes.size(), 1);
    }
    QCOMPARE(controller.state().status, AppLoadStatus::content);
    QCOMPARE(controller.state().data, std::optional(presentationNamed(QStringLiteral("新"))));
    // The older caller still hears how its own load ended.
    if (olderFails) {
        QCOMPARE(frameworkMessageOf(older.outcome->error), QStringLiteral("服务暂不可用"));
    } else {
        QCOMPARE(older.outcome->value, std::optional(presentationNamed(QStringLiteral("旧"))));
    }
}

void TestBusinessDetailFramework::resetDuringLoadKeepsInitial_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("load succeeds") << false;
    QTest::newRow("load fails") << true;
}

void TestBusinessDetailFramework::resetDuringLoadKeepsInitial()
{
    QFETCH(bool, fails);
    auto pending = std::make_shared<PendingLoads>();
    BusinessDetailController controller(pendingLoader(pending));
    Watched load(controller.load(QStringLiteral("1"), AppBusinessType::project));
    QSignalSpy changes(&controller, &ChangeNotifier::changed);
    controller.reset();
    QCOMPARE(controller.state().status, AppLoadStatus::initial);
    QCOMPARE(changes.size(), 1);
    if (fails) {
        pending->results[0].setException(failureOfKind(QStringLiteral("api")));
    } else {
        pending->results[0].setValue(presentationNamed(QStringLiteral("一")));
    }
    QVERIFY(load.ended());
    QCOMPARE(controller.state().status, AppLoadStatus::initial);
    QVERIFY(!controller.state().data && !controller.state().error);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(bool(load.outcome->value), !fails);
    QCOMPARE(bool(load.outcome->error), fails);
}

void TestBusinessDetailFramework::goneControllerPublishesNothing_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("disposed") << false;
    QTest::newRow("deleted") << true;
}

void TestBusinessDetailFramework::goneControllerPublishesNothing()
{
    QFETCH(bool, deleted);
    auto pending = std::make_shared<PendingLoads>();
    auto controller = std::make_unique<BusinessDetailController>(pendingLoader(pending));
    Watched load(controller->load(QStringLiteral("1"), AppBusinessType::project));
    QSignalSpy changes(controller.get(), &ChangeNotifier::changed);
    controller->dispose();
    if (deleted) {
        controller.reset();
    }
    pending->results[0].setValue(presentationNamed(QStringLiteral("一")));
    QVERIFY(load.ended());
    QCOMPARE(load.outcome->value, std::optional(presentationNamed(QStringLiteral("一"))));
    if (!deleted) {
        QCOMPARE(changes.size(), 0);
        QCOMPARE(controller->state().status, AppLoadStatus::loading);
    }
}

void TestBusinessDetailFramework::toneFromStatusVocabulary_data()
{
    QTest::addColumn<ApprovalStatusTone>("statusTone");
    QTest::addColumn<QString>("tone");
    QTest::newRow("neutral") << ApprovalStatusTone::neutral << "BusinessDetailTone.normal";
    QTest::newRow("active") << ApprovalStatusTone::active << "BusinessDetailTone.primary";
    QTest::newRow("success") << ApprovalStatusTone::success << "BusinessDetailTone.success";
    QTest::newRow("danger") << ApprovalStatusTone::danger << "BusinessDetailTone.danger";
    QTest::newRow("warning") << ApprovalStatusTone::warning << "BusinessDetailTone.warning";
    QTest::newRow("muted") << ApprovalStatusTone::muted << "BusinessDetailTone.muted";
}

void TestBusinessDetailFramework::toneFromStatusVocabulary()
{
    QFETCH(ApprovalStatusTone, statusTone);
    QFETCH(QString, tone);
    QCOMPARE(businessDetailToneText(businessDetailToneOf(statusTone)), tone);
}

void TestBusinessDetailFramework::valueKindTexts()
{
    QStringList texts;
    for (BusinessDetailValueKind kind :
         {BusinessDetailValueKind::plain, BusinessDetailValueKind::amount, BusinessDetailValueKind::status,
          BusinessDetailValueKind::link, BusinessDetailValueKind::attachment}) {
        texts.append(businessDetailValueKindText(kind));
    }
    QCOMPARE(texts, QStringList({QStringLiteral("BusinessDetailValueKind.plain"),
                                 QStringLiteral("BusinessDetailValueKind.amount"),
                                 QStringLiteral("BusinessDetailValueKind.status"),
                                 QStringLiteral("BusinessDetailValueKind.link"),
                                 QStringLiteral("BusinessDetailValueKind.attachment")}));
}

APP_TEST_GUILESS_MAIN(TestBusinessDetailFramework)
#include "test_business_detail_framework.moc"
