/*
 * Checks the detail dialog and the parts a record is built from: sections, label and value fields,
 * and the items table. Each test gets a fresh window in m_window, which cleanup destroys together
 * with its child widgets. Some tests parent a widget straight to that window; others open the
 * dialog on the window's modal stack through detailBuilder, which hands the dialog and its route
 * back in a shared Probe. The latter have to see the route closed before they wait for the task.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/table/desktop_table_palette.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Lets a test reach what the builder made. The QPointers are null until the builder runs and again
// once their objects are destroyed, so tests check them before use. The counter goes up in the
// dialog's close callback.
struct Probe
{
    QPointer<DesktopDetailDialog> dialog;
    QPointer<DesktopModalRoute> route;
    int closes = 0;
};

// Everything is captured by value because the builder and the close callback run after this
// function has returned. Without a message the dialog shows the default text of its state.
DesktopModalStack::Builder detailBuilder(std::shared_ptr<Probe> probe, DesktopDetailDialogState state,
                                         std::optional<QString> message = std::nullopt)
{
    return [probe, state, message](DesktopModalRoute *route) {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("供应商详情"));
        dialog->setContent(new QLabel(QStringLiteral("记录")));
        dialog->setState(state);
        dialog->setMessage(message);
        // The dialog keeps the callback and may call it after the route is gone; the QPointer then
        // reads null where a raw pointer would dangle.
        QPointer<DesktopModalRoute> guard(route);
        dialog->setOnClose([probe, guard] {
            ++probe->closes;
            if (guard) {
                guard->close();
            }
        });
        probe->dialog = dialog;
        probe->route = route;
        return dialog;
    };
}

// Reads the text from the widget that shows it, to be held against what stateMessage() reports.
// Loading, error and the other states each use a different widget, and for loading the text is the
// accessible name. A missing or hidden widget gives an empty string, so the caller can poll until
// the text appears.
QString shownStateText(DesktopDetailDialog *dialog)
{
    if (dialog->state() == DesktopDetailDialogState::Loading) {
        auto *surface = dialog->findChild<QWidget *>(QStringLiteral("desktop-initial-loading-surface"));
        return surface && surface->isVisible() ? surface->accessibleName() : QString();
    }
    if (dialog->state() == DesktopDetailDialogState::Error) {
        auto *notice = dialog->stateView()->findChild<DesktopErrorNotice *>();
        return notice && notice->isVisible() ? notice->message() : QString();
    }
    auto *label = dialog->stateView()->findChild<QLabel *>(QStringLiteral("desktop-state-message"));
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

class TestDesktopDetailDialog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stateBodies_data();
    void stateBodies();
    void actionsOnlyInTheContentState();
    void escapeClosesOnlyTheTopDialog();
    void shortRecordKeepsTheDialogShort();
    void recordArrivingLaterGetsItsHeight_data();
    void recordArrivingLaterGetsItsHeight();
    void fieldsFlowTwoToALineFrom600_data();
    void fieldsFlowTwoToALineFrom600();
    void fieldPutsLabelBesideValueFrom220();
    void sectionTitlesItsChild();
    void itemsTableWithWidthsCentresCells();
    void itemsTableWithoutBorderDrawsNoLines();

private:
    // Parent of the widgets that tests create with new, which is why the tests do not delete them.
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopDetailDialog::initTestCase()
{
    // Runs once before all tests, so that every widget is built and measured under the same theme.
    applyDesktopTheme(*qApp);
}

// Qt Test runs this before each test and each data row, so a window resized by one row is back at
// 1400 × 900 for the next. If the check fails, the test itself is not run.
void TestDesktopDetailDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopDetailDialog::cleanup()
{
    m_window.reset();
    // Delivers pending deleteLater() calls now, so that objects from one test do not live on into
    // the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An empty message stands for no message, in which case the state's default text is expected.
// States travel as int, a type Qt Test can already store in a column.
void TestDesktopDetailDialog::stateBodies_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("loading") << int(DesktopDetailDialogState::Loading) << QString()
                             << QStringLiteral("正在加载详情");
    QTest::newRow("loading with message")
        << int(DesktopDetailDialogState::Loading) << QStringLiteral("正在加载当天事项")
        << QStringLiteral("正在加载当天事项");
    QTest::newRow("empty") << int(DesktopDetailDialogState::Empty) << QString() << QStringLiteral("暂无详情");
    QTest::newRow("empty with message") << int(DesktopDetailDialogState::Empty)
                                        << QStringLiteral("当天没有事项") << QStringLiteral("当天没有事项");
    QTest::newRow("error") << int(DesktopDetailDialogState::Error) << QString()
                           << QStringLiteral("详情加载失败");
    QTest::newRow("error with message")
        << int(DesktopDetailDialogState::Error) << QStringLiteral("网络异常") << QStringLiteral("网络异常");
    QTest::newRow("forbidden") << int(DesktopDetailDialogState::Forbidden) << QString()
                               << QStringLiteral("暂无权限查看此详情");
}

void TestDesktopDetailDialog::stateBodies()
{
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, shown);

    auto *dialog = new DesktopDetailDialog(QStringLiteral("供应商详情"), m_window.get());
    dialog->setContent(new QLabel(QStringLiteral("记录")));
    int retries = 0;
    dialog->setOnRetry([&] { ++retries; });
    dialog->setState(DesktopDetailDialogState(state));
    dialog->setMessage(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    dialog->resize(1000, 600);
    dialog->show();
    // The reported message must be right at once, while the visible text is polled because its
    // widget may appear later.
    QCOMPARE(dialog->stateMessage(), shown);
    QTRY_COMPARE(shownStateText(dialog), shown);
    QVERIFY(!dialog->contentScrollArea()->isVisible());
    QVERIFY(dialog->stateView()->isVisible());
    if (DesktopDetailDialogState(state) == DesktopDetailDialogState::Error) {
        auto *retry = dialog->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retries, 1);
    }
    auto *icon = dialog->findChild<QWidget *>(QStringLiteral("desktop-state-icon"));
    if (DesktopDetailDialogState(state) == DesktopDetailDialogState::Empty) {
        QVERIFY(icon);
    }
    // The message set above is still in place, yet the content state must report none: after the
    // row with 网络异常, stateMessage() is empty again.
    dialog->setState(DesktopDetailDialogState::Content);
    QVERIFY(dialog->contentScrollArea()->isVisible());
    QCOMPARE(dialog->stateMessage(), QString());
}

// The footer holds the given actions and the close action, and shows only while at least one of
// them does. The test walks through the combinations: both, close alone, neither, and the given
// action alone.
void TestDesktopDetailDialog::actionsOnlyInTheContentState()
{
    auto *dialog = new DesktopDetailDialog(QStringLiteral("冲账详情"), m_window.get());
    auto *approve = new DesktopButton(QStringLiteral("审核"), DesktopButton::Variant::Filled);
    dialog->setActions({approve});
    dialog->resize(1000, 600);
    dialog->show();
    QTRY_VERIFY(approve->isVisible());
    QVERIFY(dialog->footer()->isVisible());
    QCOMPARE(dialog->footer()->objectName(), QStringLiteral("desktop-detail-actions"));
    QVERIFY(approve->geometry().right() < dialog->closeAction()->geometry().left());

    dialog->setState(DesktopDetailDialogState::Error);
    QTRY_VERIFY(!approve->isVisible());
    QVERIFY(dialog->closeAction()->isVisible());

    // With the action already hidden by the error state, taking away the close action leaves the
    // footer empty, so the footer itself must hide.
    dialog->setShowCloseAction(false);
    QTRY_VERIFY(!dialog->footer()->isVisible());
    dialog->setState(DesktopDetailDialogState::Content);
    QTRY_VERIFY(dialog->footer()->isVisible());
    QVERIFY(!dialog->closeAction()->isVisible());
    // closeButton() is the control in the dialog's corner, separate from the footer's
    // closeAction(), which is hidden by now.
    QCOMPARE(dialog->closeButton()->toolTipText(), QStringLiteral("关闭详情"));
}

void TestDesktopDetailDialog::escapeClosesOnlyTheTopDialog()
{
    auto lower = std::make_shared<Probe>();
    auto task =
        showDesktopModalDialog<bool>(m_window.get(), detailBuilder(lower, DesktopDetailDialogState::Content));
    QTRY_VERIFY(lower->dialog && lower->dialog->isVisible());
    QPointer<DesktopModalRoute> upper;
    // The stack was created for this window by the call above; pushing onto the same one is what
    // puts the confirmation over the detail dialog.
    DesktopModalStack *stack = DesktopModalStack::existingFor(m_window.get());
    upper = stack->push([](DesktopModalRoute *route) {
        auto *confirm =
            new DesktopModalDialog(QStringLiteral("确认"), DesktopModalPresentation::Confirmation);
        QPointer<DesktopModalRoute> guard(route);
        confirm->setOnCancel([guard] {
            if (guard) {
                guard->close();
            }
        });
        return confirm;
    });
    QTRY_VERIFY(QApplication::focusWidget());
    // Escape sent to the lower dialog while another stands above it does nothing.
    QTest::keyClick(lower->dialog->findChild<QWidget *>(QStringLiteral("desktop-shortcut-scope")),
                    Qt::Key_Escape);
    QCOMPARE(lower->closes, 0);
    upper->close();
    QTRY_COMPARE(stack->routes().size(), 1);
    QTest::keyClick(lower->dialog->findChild<QWidget *>(QStringLiteral("desktop-shortcut-scope")),
                    Qt::Key_Escape);
    // Compared without waiting, since the callback runs while the key press is being handled. That
    // callback closes the route, which lets the task finish.
    QCOMPARE(lower->closes, 1);
    QVERIFY(waitForTask(task));
}

void TestDesktopDetailDialog::shortRecordKeepsTheDialogShort()
{
    auto probe = std::make_shared<Probe>();
    auto task =
        showDesktopModalDialog<bool>(m_window.get(), detailBuilder(probe, DesktopDetailDialogState::Content));
    QTRY_VERIFY(probe->dialog && probe->dialog->isVisible());
    QCOMPARE(probe->dialog->width(), 1000);
    QVERIFY(probe->dialog->height() < 300);
    // The close control stands in the top-right corner, over everything.
    QTRY_COMPARE(probe->dialog->closeButton()->geometry().topRight(), QPoint(999, 0));
    // A fixed height replaces the one worked out from the content: 720, although the record needs
    // less than 300.
    probe->dialog->setDialogHeight(720);
    QCOMPARE(probe->dialog->heightForWidth(1000), 720);
    probe->route->close();
    QVERIFY(waitForTask(task));
}

// One record fits its window and the other does not, so both sides of the height limit are
// covered.
void TestDesktopDetailDialog::recordArrivingLaterGetsItsHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("windowHeight");
    QTest::newRow("short record") << 4 << 900;
    QTest::newRow("record taller than the window") << 60 << 700;
}

// The record comes after the dialog has shown its loading body: the dialog then takes the record's
// height, up to the window, instead of keeping the loading body's.
void TestDesktopDetailDialog::recordArrivingLaterGetsItsHeight()
{
    QFETCH(int, rows);
    QFETCH(int, windowHeight);
    m_window->resize(1400, windowHeight);
    auto probe = std::make_shared<Probe>();
    auto task =
        showDesktopModalDialog<bool>(m_window.get(), detailBuilder(probe, DesktopDetailDialogState::Loading));
    QTRY_VERIFY(probe->dialog && probe->dialog->isVisible());
    // Lets the dialog settle at the height of its loading body, which is the height it must then
    // give up.
    QTest::qWait(50);
    const auto section = [](int rows) {
        QList<DesktopDetailField *> fields;
        // Two fields for each row, as they flow two to a line in a wide dialog: 4 rows make 8
        // fields, 60 make 120.
        for (int row = 0; row < rows * 2; ++row) {
            fields.append(new DesktopDetailField(QStringLiteral("字段%1").arg(row), QStringLiteral("值")));
        }
        return new DesktopDetailSection(QStringLiteral("基础信息"), new DesktopDetailFields(fields));
    };
    auto *record = new QWidget;
    auto *column = new QVBoxLayout(record);
    column->setContentsMargins(0, 0, 0, 0);
    // The record is still empty when it is handed over. Its sections arrive after the content
    // state is shown, so a dialog that measured the record only in setContent or setState would
    // stay too short.
    probe->dialog->setContent(record);
    probe->dialog->setState(DesktopDetailDialogState::Content);
    QTest::qWait(50);
    // The record's sections are laid out after the dialog placed it.
    column->addWidget(section(rows));
    column->addWidget(section(2));
    QTest::qWait(100);
    DesktopDetailDialog *dialog = probe->dialog;
    // The height the content asks for, which may exceed the window. Requiring more than 200 makes
    // sure the sections have been counted and the comparison below is not met by an empty record.
    const int needed = dialog->heightForWidth(dialog->width());
    QVERIFY(needed > 200);
    // The window less 24 at the bottom and the toasts' clearance at the top.
    const int tallest = windowHeight - DesktopToast::clearance(m_window.get()) - 24;
    QTRY_COMPARE(dialog->height(), qMin(needed, tallest));
    // The whole record is reachable: in full when it fits, through the body's scroll bar otherwise.
    QScrollArea *body = dialog->contentScrollArea();
    // Holds both ways: a record that fits must leave nothing to scroll, and one that does not must
    // be scrollable.
    QCOMPARE(body->verticalScrollBar()->maximum() > 0, needed > tallest);
    // Keeps the body from being squeezed when the record is long: in a window 700 high at least
    // 350 must remain for it.
    QVERIFY(body->viewport()->height() >= qMin(record->height(), windowHeight / 2));
    probe->route->close();
    QVERIFY(waitForTask(task));
}

void TestDesktopDetailDialog::fieldsFlowTwoToALineFrom600_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("599 one per line") << 599;
    QTest::newRow("600 two per line") << 600;
}

// Two columns share the width less a gap of 24: (600 - 24) / 2 = 288, so the second starts at 312.
// One pixel less and each field takes a full line. fieldRects works from the width passed in, so
// the widget is neither resized nor shown.
void TestDesktopDetailDialog::fieldsFlowTwoToALineFrom600()
{
    QFETCH(int, width);
    auto *fields =
        new DesktopDetailFields({new DesktopDetailField(QStringLiteral("供应商"), QStringLiteral("甲")),
                                 new DesktopDetailField(QStringLiteral("联系人"), QStringLiteral("乙")),
                                 new DesktopDetailField(QStringLiteral("地址"), QStringLiteral("丙"), true),
                                 new DesktopDetailField(QStringLiteral("电话"), QStringLiteral("丁"))},
                                m_window.get());
    const QList<QRect> rects = fields->fieldRects(width);
    QCOMPARE(rects.size(), 4);
    if (width < 600) {
        for (const QRect &rect : rects) {
            QCOMPARE(rect.x(), 0);
            QCOMPARE(rect.width(), width);
        }
        QVERIFY(rects.at(1).top() > rects.at(0).bottom());
    } else {
        QCOMPARE(rects.at(0), QRect(0, 0, 288, rects.at(0).height()));
        QCOMPARE(rects.at(1).x(), 288 + 24);
        QCOMPARE(rects.at(1).width(), 288);
        QCOMPARE(rects.at(1).y(), 0);
        // The third field was created with true as its last argument and takes a whole line, 12
        // below the first. The fourth therefore starts a new line at the left, at half width.
        QCOMPARE(rects.at(2).width(), 600);
        QCOMPARE(rects.at(2).y(), rects.at(0).height() + 12);
        QCOMPARE(rects.at(3).x(), 0);
        QCOMPARE(rects.at(3).width(), 288);
    }
}

// From 220 the label has a column of 104 and the value starts 12 after it, at 116. Below that the
// value moves under the label, again with a gap of 12.
void TestDesktopDetailDialog::fieldPutsLabelBesideValueFrom220()
{
    // The scale factor is shared by all widgets, so it is fixed before the field is built to make
    // the pixel values below hold.
    DesktopThemeFonts::setTextScaleFactor(1);
    auto *field = new DesktopDetailField(QStringLiteral("供应商名称"), QStringLiteral("某某建材有限公司"),
                                         false, m_window.get());
    field->show();
    QVERIFY(field->isSideBySide(220));
    QVERIFY(!field->isSideBySide(219));
    field->setGeometry(0, 0, 400, field->heightForWidth(400));
    QCOMPARE(field->labelWidget()->width(), 104);
    QCOMPARE(field->valueWidget()->x(), 104 + 12);
    field->setGeometry(0, 0, 200, field->heightForWidth(200));
    QCOMPARE(field->valueWidget()->x(), 0);
    QCOMPARE(field->valueWidget()->y(), field->labelWidget()->height() + 12);
    QVERIFY(field->valueWidget()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Plain text keeps a value that contains markup from being rendered as such.
    QCOMPARE(field->valueWidget()->textFormat(), Qt::PlainText);
}

void TestDesktopDetailDialog::sectionTitlesItsChild()
{
    auto *child = new QLabel(QStringLiteral("内容"));
    auto *section = new DesktopDetailSection(QStringLiteral("基本信息"), child, m_window.get());
    section->resize(400, section->sizeHint().height());
    section->show();
    QCOMPARE(section->title(), QStringLiteral("基本信息"));
    auto *title = section->findChild<QLabel *>(QStringLiteral("desktop-detail-section-title"));
    QCOMPARE(title->font().pixelSize(), 16);
    // QRect::bottom() is the last pixel row inside the title, so 1 leads to the first row below it
    // and 12 is the gap.
    QTRY_COMPARE(child->y(), title->geometry().bottom() + 1 + 12);
}

void TestDesktopDetailDialog::itemsTableWithWidthsCentresCells()
{
    DesktopDetailItemsTableOptions options;
    // The widths add up to 870, the width the table is given below, so no column has to stretch or
    // shrink to fill it.
    options.columnWidths = QList<qreal>{70, 160, 160, 200, 280};
    auto *items = new DesktopDetailItemsTable({"序号", "回款金额", "操作人", "回款时间", "备注"},
                                              {{"1", "100.00", "张三", "2024-01-02", "<b>首付</b>"}}, options,
                                              m_window.get());
    items->resize(870, items->sizeHint().height());
    items->show();
    QCOMPARE(items->table()->columns().size(), 5);
    QCOMPARE(items->table()->columns().at(1).width, 160.0);
    const QList<QLabel *> cells = items->findChildren<QLabel *>(QStringLiteral("desktop-detail-item-cell"));
    // One row of five columns; the header cells do not carry this object name and are not counted.
    QCOMPARE(cells.size(), 5);
    for (QLabel *cell : cells) {
        // The mask drops the vertical flags, so only the horizontal alignment is compared.
        QCOMPARE(cell->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(cell->textFormat(), Qt::PlainText);
        QVERIFY(cell->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
}

void TestDesktopDetailDialog::itemsTableWithoutBorderDrawsNoLines()
{
    DesktopDetailItemsTableOptions options;
    options.bordered = false;
    auto *items = new DesktopDetailItemsTable({"事项", "时间"}, {{"开会", "09:00"}, {"巡检", "10:00"}},
                                              options, m_window.get());
    items->resize(600, items->sizeHint().height());
    items->show();
    DesktopEditableTable *table = items->table();
    // The grid must have its full width before it is grabbed, or the sampled positions would not
    // match the picture.
    QTRY_COMPARE(table->grid()->width(), 600);
    const QImage image = table->grid()->grab().toImage();
    const QRect first = table->cellRect(0, 0);
    // The bottom pixel row of a cell is where a line between the two records would show, so it
    // must have the plain cell colour. The same goes for the header, whose last row must keep the
    // header background.
    QCOMPARE(image.pixelColor(first.center().x(), first.bottom()), DesktopPalette::white);
    QCOMPARE(image.pixelColor(first.center().x(), table->headerRect().bottom()),
             DesktopTablePalette::headerBackground);
}

APP_TEST_MAIN(TestDesktopDetailDialog)
#include "test_desktop_detail_dialog.moc"
