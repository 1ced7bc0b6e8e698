#include "core/errors.h"
#include "core/export/desktop_list_export.h"

#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Pages of a list whose reply per page number the test lays out.
struct FakeList
{
    QList<DesktopListExportPage> pages;
    QList<int> requested;
};

QCoro::Task<DesktopListExportPage> fakePage(std::shared_ptr<FakeList> list, int pageNum)
{
    list->requested.append(pageNum);
    co_return list->pages.value(pageNum - 1);
}

DesktopListExportPage page(const QStringList &ids, qint64 total)
{
    DesktopListExportPage result;
    result.total = total;
    for (const QString &id : ids) {
        result.rows.append({id,
                            {QStringLiteral("名称 ") + id,
                             id == QStringLiteral("1") ? QString() : QStringLiteral("1200.0")}});
    }
    return result;
}

DesktopListExportDefinition definitionOf(const std::shared_ptr<FakeList> &list)
{
    return {QStringLiteral("项目立项"),
            {QStringLiteral("项目名称"), QStringLiteral("金额")},
            [list](int pageNum) { return fakePage(list, pageNum); }};
}

QStringList ids(int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i) {
        result.append(QString::number(i));
    }
    return result;
}

// The workbook written to a file and read back; empty when python3-openpyxl is missing.
QString readBack(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return workbookReadBack(path).join(QLatin1Char('\n'));
}

} // namespace

class TestListExport final : public QObject
{
    Q_OBJECT

private slots:
    void readsPageByPage();
    void refusals_data();
    void refusals();
    void cancelWritesNothing();
    void texts();
    void workbookReadsBack();
};

void TestListExport::readsPageByPage()
{
    auto list = std::make_shared<FakeList>();
    list->pages = {page(ids(1, 10), 23), page(ids(11, 20), 23), page(ids(21, 23), 23)};
    QStringList progress;
    const auto outcome =
        awaitOutcome(DesktopListExport::build(definitionOf(list), {}, [&](qint64 read, qint64 total) {
            progress.append(DesktopListExport::progressText(read, total));
        }));
    QVERIFY2(outcome.value && *outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(list->requested, (QList<int>{1, 2, 3}));
    QCOMPARE(progress, (QStringList{"已读取 10 / 23 条", "已读取 20 / 23 条", "已读取 23 / 23 条"}));
    QVERIFY((*outcome.value)->startsWith("PK"));

    auto empty = std::make_shared<FakeList>();
    empty->pages = {page({}, 0)};
    const auto none = awaitOutcome(DesktopListExport::build(definitionOf(empty), {}, {}));
    QVERIFY(none.value && *none.value);
    QCOMPARE(empty->requested, (QList<int>{1}));
}

void TestListExport::refusals_data()
{
    QTest::addColumn<QList<DesktopListExportPage>>("pages");
    QTest::addColumn<QString>("message");
    QTest::newRow("total grew") << QList<DesktopListExportPage>{page(ids(1, 2), 3), page({"3"}, 4)}
                                << DesktopListExport::changedWhileReading;
    QTest::newRow("negative total") << QList<DesktopListExportPage>{page({}, -1)}
                                    << DesktopListExport::changedWhileReading;
    QTest::newRow("repeated id") << QList<DesktopListExportPage>{page(ids(1, 2), 4), page({"2", "3"}, 4)}
                                 << DesktopListExport::duplicateOrMissingId;
    QTest::newRow("missing id") << QList<DesktopListExportPage>{page({"1", ""}, 2)}
                                << DesktopListExport::duplicateOrMissingId;
    QTest::newRow("more than total") << QList<DesktopListExportPage>{page(ids(1, 3), 2)}
                                     << DesktopListExport::incomplete;
    QTest::newRow("empty page early")
        << QList<DesktopListExportPage>{page(ids(1, 2), 5), page({}, 5)} << DesktopListExport::incomplete;
}

void TestListExport::refusals()
{
    QFETCH(QList<DesktopListExportPage>, pages);
    auto list = std::make_shared<FakeList>();
    list->pages = pages;
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY(outcome.done);
    QTEST(failureMessage(outcome.error), "message");
}

void TestListExport::cancelWritesNothing()
{
    auto list = std::make_shared<FakeList>();
    list->pages = {page(ids(1, 10), 30), page(ids(11, 20), 30), page(ids(21, 30), 30)};
    bool cancel = false;
    const auto outcome = awaitOutcome(DesktopListExport::build(
        definitionOf(list), [&cancel] { return cancel; },
        [&cancel](qint64 read, qint64) { cancel = read >= 20; }));
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(outcome.value && !*outcome.value);
    QCOMPARE(list->requested, (QList<int>{1, 2}));
}

void TestListExport::texts()
{
    QCOMPARE(DesktopListExport::saveDialogTitle(QStringLiteral("项目立项")), QStringLiteral("保存项目立项"));
    QCOMPARE(DesktopListExport::proposedFileName(QStringLiteral("项目立项"), 1700000000123),
             QStringLiteral("项目立项_1700000000123.xlsx"));
    QCOMPARE(DesktopListExport::cancelAction, QStringLiteral("取消导出"));
    QCOMPARE(DesktopListExport::cancelling, QStringLiteral("正在取消"));
}

void TestListExport::workbookReadsBack()
{
    auto list = std::make_shared<FakeList>();
    list->pages = {page(ids(1, 2), 3), page({"3"}, 3)};
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY(outcome.value && *outcome.value);
    const QString text = readBack(**outcome.value);
    if (text.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(text, QStringLiteral("项目立项\n项目名称|金额\n名称 1|\n名称 2|1200.0\n名称 3|1200.0"));
}

QTEST_MAIN(TestListExport)
#include "test_list_export.moc"
