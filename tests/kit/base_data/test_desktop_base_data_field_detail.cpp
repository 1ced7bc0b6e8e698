/*
 * Checks that an empty text field of a detail is shown as "-", both in read-only values and in the
 * form's locked boxes. One layout with a one-line and a two-line field is built in either style,
 * and shownOf() reads what a user would see from whichever control came out. The first test goes
 * through single fields as data rows; the second puts both styles side by side in a window and
 * saves a picture of it.
 */
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

namespace {

DesktopBaseDataFieldLayout remarkLayout(bool inBoxes)
{
    DesktopBaseDataFieldSpec name =
        DesktopBaseDataFieldSpec::typed(QStringLiteral("name"), QStringLiteral("名称"));
    DesktopBaseDataFieldSpec remark =
        DesktopBaseDataFieldSpec::typed(QStringLiteral("remark"), QStringLiteral("备注"));
    remark.fullWidth = true;
    remark.lines = 2;
    // The form's prompt for an empty remark. A detail must show "-" in its place, so this text
    // turning up in a comparison means the form's hint leaked through.
    remark.hint = QStringLiteral("请输入备注");
    DesktopBaseDataFieldLayout layout;
    layout.stem = QStringLiteral("record");
    layout.detailInBoxes = inBoxes;
    layout.sections = {{QStringLiteral("基础信息"), {name, remark}}};
    return layout;
}

// What the detail's control for the key reads to the user: its text, or what stands in for an empty one.
QString shownOf(QWidget *detail, const QString &key)
{
    // The lookup may find nothing; both casts then give null, and the function ends in a marker
    // text that makes the failed comparison readable.
    QWidget *control = detail->findChild<QWidget *>(QStringLiteral("record-detail-") + key);
    if (auto *value = qobject_cast<DesktopReadonlyInput *>(control)) {
        return value->shownText();
    }
    if (auto *box = qobject_cast<DesktopTextInput *>(control)) {
        if (!box->text().isEmpty()) {
            return box->text();
        }
        // A box without a line edit is the multi-line kind, whose placeholder has to be read from
        // its plain text editor.
        if (QLineEdit *line = box->lineEdit()) {
            return line->placeholderText();
        }
        return qobject_cast<QPlainTextEdit *>(box->editor())->placeholderText();
    }
    return QStringLiteral("<no control>");
}

} // namespace

// The read-only record of a detail dialog: an empty text reads the same in every detail, whether the
// record stands in read-only values or in the form's locked boxes.
class TestDesktopBaseDataFieldDetail final : public QObject
{
    Q_OBJECT

private slots:
    void emptyTextsReadAlikeInEveryDetail_data();
    void emptyTextsReadAlikeInEveryDetail();
    void bothDetailsWithAnEmptyRemark();
};

void TestDesktopBaseDataFieldDetail::emptyTextsReadAlikeInEveryDetail_data()
{
    QTest::addColumn<bool>("inBoxes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // Three cases in two styles make six rows. The filled remark is there so that a detail that
    // shows "-" for everything fails.
    for (const bool inBoxes : {false, true}) {
        const QString kind = inBoxes ? QStringLiteral("locked boxes") : QStringLiteral("read-only values");
        QTest::newRow(qPrintable(kind + QStringLiteral(": empty one-line text")))
            << inBoxes << QStringLiteral("name") << QString() << QStringLiteral("-");
        QTest::newRow(qPrintable(kind + QStringLiteral(": empty remark")))
            << inBoxes << QStringLiteral("remark") << QString() << QStringLiteral("-");
        QTest::newRow(qPrintable(kind + QStringLiteral(": a remark")))
            << inBoxes << QStringLiteral("remark") << QStringLiteral("按月结算")
            << QStringLiteral("按月结算");
    }
}

void TestDesktopBaseDataFieldDetail::emptyTextsReadAlikeInEveryDetail()
{
    QFETCH(bool, inBoxes);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // Created without a parent, so the test owns the detail and frees it even when the comparison
    // returns early. Only the tested key has a value; the other field is missing from the map.
    std::unique_ptr<QWidget> detail(createDesktopBaseDataFieldDetail(remarkLayout(inBoxes), {{key, value}}));
    QCOMPARE(shownOf(detail.get(), key), shown);
}

void TestDesktopBaseDataFieldDetail::bothDetailsWithAnEmptyRemark()
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    // The remark is left out altogether instead of being set to an empty text, and must read the
    // same.
    const DesktopBaseDataValues values{{QStringLiteral("name"), QStringLiteral("设备安装服务")}};
    for (const bool inBoxes : {false, true}) {
        QWidget *detail = createDesktopBaseDataFieldDetail(remarkLayout(inBoxes), values, &window);
        // Both details contain a control named "record-detail-remark", so each gets its own name
        // and the search below starts from there.
        detail->setObjectName(inBoxes ? QStringLiteral("in-boxes") : QStringLiteral("in-values"));
        row->addWidget(detail);
    }
    window.resize(1200, 260);
    window.show();
    // The window has to be on screen before its picture is taken.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString &name : {QStringLiteral("in-boxes"), QStringLiteral("in-values")}) {
        QCOMPARE(shownOf(window.findChild<QWidget *>(name), QStringLiteral("remark")), QStringLiteral("-"));
    }
    QVERIFY(saveScreenArtifact(&window, QStringLiteral("kit_base_data_detail_empty_remark.png")));
}

APP_TEST_MAIN(TestDesktopBaseDataFieldDetail)
#include "test_desktop_base_data_field_detail.moc"
