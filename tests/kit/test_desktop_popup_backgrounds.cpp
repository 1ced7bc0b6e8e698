/*
 * Opens each popup or overlay of the kit over a window filled with one loud colour, then looks in
 * a grab of the screen for pixels that still carry it. A data row names the popup and a picture
 * file; the test builds a fresh Scene, opens that popup, and works out in window coordinates the
 * area it has to cover and, for some popups, a blank spot on it. The checks at the end are shared
 * by all rows. They read what the screen shows, so the window has to be exposed and the popup
 * drawn before they run.
 */
#include "core/time/app_clock.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/time/desktop_date_range_picker.h"
#include "kit/time/desktop_picker_popup.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <optional>

namespace {

// Magenta has full red and blue and no green. Mixed with white or grey it still leaves green
// behind the other two, which is what showingThrough() tests for.
const QColor underlay(255, 0, 255);

// A window whose content is one loud colour, so that any of it showing through a popup is found.
struct Scene
{
    // Stays the first member: members are built in the order of their declaration, and the two
    // below take the window as their parent. The window deletes both.
    QWidget window;
    QWidget *table;
    QLineEdit *field;

    Scene()
        : table(new QWidget(&window))
        , field(new QLineEdit(&window))
    {
        window.resize(1100, 760);
        table->setGeometry(window.rect());
        // A plain child widget fills itself with its palette's Window colour only with this flag
        // on; without it there would be no loud colour to find.
        table->setAutoFillBackground(true);
        QPalette palette = table->palette();
        palette.setColor(QPalette::Window, underlay);
        table->setPalette(palette);
        // Created after the table, the field stacks above it and remains visible as the anchor for
        // the pickers, the toast and the dialog.
        field->setGeometry(40, 40, 220, 32);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        // The wait stands outside Q_ASSERT because a release build does not evaluate the macro's
        // expression; Q_UNUSED then quiets the warning about the variable.
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        Q_ASSERT(exposed);
        Q_UNUSED(exposed);
        QTest::qWait(30);
    }

    // The widget has to be a descendant of the window, as mapTo() demands. Only the corner is
    // mapped; the size carries over unchanged.
    QRect inWindow(const QWidget *widget, const QRect &rect) const
    {
        return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
    }

    // The pixels of the area, as the screen shows them, that are the window's content colour.
    int showingThrough(const QRect &area) const
    {
        // The grab is in device pixels and the area in window coordinates, hence the ratio below:
        // at 1.5, x = 101 reads column 151.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        const qreal ratio = shown.devicePixelRatio();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = shown.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                // Partly covered colour counts as well: half magenta over white is about (255,
                // 128, 255), a lead of 127. A quarter gives (255, 191, 255), a lead of 64, and is
                // let pass. White and grey have no lead.
                if (pixel.red() - pixel.green() > 80 && pixel.blue() - pixel.green() > 80) {
                    ++count;
                }
            }
        }
        return count;
    }
};

// Goes through the data table as an int and is cast back in the test's switch.
enum class Popup
{
    RangePicker,
    DatePicker,
    SelectMenu,
    ColumnSettings,
    Toast,
    ModalDialog
};

} // namespace

// Every popup and overlay of the kit stands on a surface of its own: nothing under it shows through.
class TestDesktopPopupBackgrounds final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void popupsHideWhatIsUnder_data();
    void popupsHideWhatIsUnder();
};

void TestDesktopPopupBackgrounds::initTestCase()
{
    applyDesktopTheme(*qApp);
    // Pins the clock, so that whatever reads AppClock gets the same day and hour in every run.
    AppClock::setSource([] { return QDateTime(QDate(2024, 6, 15), QTime(9, 0)); });
}

void TestDesktopPopupBackgrounds::cleanup()
{
    // Deletes what a row queued with deleteLater(), so that it does not live on into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDesktopPopupBackgrounds::popupsHideWhatIsUnder_data()
{
    QTest::addColumn<int>("popup");
    QTest::addColumn<QString>("name");
    QTest::newRow("range picker") << int(Popup::RangePicker) << QStringLiteral("popup-date-range.png");
    QTest::newRow("date picker") << int(Popup::DatePicker) << QStringLiteral("popup-date.png");
    QTest::newRow("select menu") << int(Popup::SelectMenu) << QStringLiteral("popup-select-menu.png");
    QTest::newRow("column settings") << int(Popup::ColumnSettings)
                                     << QStringLiteral("popup-column-settings.png");
    QTest::newRow("toast") << int(Popup::Toast) << QStringLiteral("popup-toast.png");
    QTest::newRow("modal dialog") << int(Popup::ModalDialog) << QStringLiteral("popup-modal-dialog.png");
}

void TestDesktopPopupBackgrounds::popupsHideWhatIsUnder()
{
    QFETCH(int, popup);
    QFETCH(QString, name);
    // Declared before the tasks, so on return the tasks are destroyed first and the window last.
    Scene scene;
    QRect area;
    // A place of the surface where nothing is drawn: it shows the surface's white, not a fill of the page.
    std::optional<QPoint> blank;
    // The tasks are kept outside the switch so that they outlast their case. They are not awaited:
    // only the popup on screen matters, not its answer.
    std::optional<QCoro::Task<std::optional<DesktopDateRange>>> range;
    std::optional<QCoro::Task<std::optional<QDate>>> date;
    std::optional<QCoro::Task<std::optional<bool>>> dialog;
    switch (Popup(popup)) {
    case Popup::RangePicker: {
        DesktopDateRangePickerOptions options;
        options.firstDate = QDate(2000, 1, 1);
        options.lastDate = QDate(2100, 12, 31);
        range.emplace(showDesktopDateRangePicker(scene.field, options));
        // Looked up without a wait, so the popup has to exist inside the window by the time the
        // call above returns its task.
        auto *barrier = scene.window.findChild<DesktopPickerPopup *>();
        QVERIFY(barrier && barrier->frame());
        area = scene.inWindow(barrier->frame(), barrier->frame()->rect());
        // Twelve pixels in from the corner is further than the ten trimmed below, so the spot also
        // lies within the checked area.
        blank = area.bottomRight() - QPoint(12, 12);
        break;
    }
    case Popup::DatePicker: {
        DesktopDatePickerOptions options;
        options.firstDate = QDate(2000, 1, 1);
        options.lastDate = QDate(2100, 12, 31);
        date.emplace(showDesktopDatePicker(scene.field, options));
        auto *barrier = scene.window.findChild<DesktopPickerPopup *>();
        QVERIFY(barrier && barrier->frame());
        area = scene.inWindow(barrier->frame(), barrier->frame()->rect());
        blank = area.bottomRight() - QPoint(12, 12);
        break;
    }
    case Popup::SelectMenu:
    case Popup::ColumnSettings: {
        DesktopSelectMenu *menu = nullptr;
        // Both branches only have to deliver a DesktopSelectMenu; opening and measuring it is the
        // same for the two.
        if (Popup(popup) == Popup::SelectMenu) {
            menu = new DesktopSelectMenu(&scene.window);
            menu->setGeometry(300, 40, 200, 32);
            QList<QWidget *> items;
            for (const QString &label :
                 {QStringLiteral("未开票"), QStringLiteral("已开票"), QStringLiteral("无需开票")}) {
                items.append(new DesktopMenuItemButton(label));
            }
            menu->setItems(items);
        } else {
            auto *settings = new DesktopColumnSettings(&scene.window);
            settings->setColumns({{QStringLiteral("name"), QStringLiteral("项目名称")},
                                  {QStringLiteral("client"), QStringLiteral("客户名称")},
                                  {QStringLiteral("amount"), QStringLiteral("合同金额")}});
            settings->setVisibleColumns({QStringLiteral("name")});
            settings->move(600, 40);
            settings->show();
            menu = settings->menu();
        }
        // A child added to a window already on screen stays hidden until it is shown.
        menu->show();
        QCoreApplication::processEvents();
        menu->open();
        QVERIFY(menu->isOpen());
        QWidget *panel = menu->panel();
        QVERIFY(panel);
        // The panel's rect includes room for its shadow. A shadow is translucent, so the colour
        // behind it would be counted if that margin stayed in.
        area = scene.inWindow(panel, panel->rect().marginsRemoved(desktopShadowExtent(desktopPanelShadow())));
        blank = area.bottomRight() - QPoint(12, 12);
        break;
    }
    case Popup::Toast: {
        DesktopToast::showWarning(scene.field, QStringLiteral("请先选择要导出的项目"));
        QTest::qWait(400);
        auto *toast = scene.window.findChild<QWidget *>(QStringLiteral("desktop-toast"));
        QVERIFY(toast);
        // No blank spot is set for the toast: it is checked for the loud colour only, not for
        // white.
        area = scene.inWindow(toast, toast->rect());
        break;
    }
    case Popup::ModalDialog: {
        dialog.emplace(showDesktopModalDialog<bool>(scene.field, [](DesktopModalRoute *) {
            auto *modal =
                new DesktopModalDialog(QStringLiteral("删除项目"), DesktopModalPresentation::Confirmation);
            modal->setContent(new QLabel(QStringLiteral("确定删除项目“滨江改造”吗？")));
            return modal;
        }));
        QTest::qWait(400);
        auto *surface = scene.window.findChild<QWidget *>(QStringLiteral("desktop-dialog-surface"));
        QVERIFY(surface && surface->isVisible());
        area = scene.inWindow(surface, surface->rect());
        auto *body = surface->findChild<QWidget *>(QStringLiteral("desktop-modal-body"));
        QVERIFY(body);
        // A spot near the body's right edge at half its height. inWindow() takes a rect, so the
        // point goes in as one pixel and its corner is taken back out.
        blank = scene.inWindow(body, QRect(body->width() - 12, body->height() / 2, 1, 1)).topLeft();
        break;
    }
    }
    QTest::qWait(60);
    // Rounded corners and antialiased edges are left out.
    area = area.adjusted(10, 10, -10, -10);
    // A surface 20 pixels wide or high is trimmed to nothing; showingThrough() would then loop
    // over no pixels and report 0 without having looked.
    QVERIFY(!area.isEmpty());
    QVERIFY(saveScreenArtifact(&scene.window, name));
    const QImage shown = scene.window.screen()->grabWindow(scene.window.winId()).toImage();
    // QImage::save() creates no folders, so the artifacts folder has to exist or this check fails.
    QVERIFY(shown.save(
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../artifacts/screen-") + name)
            .absoluteFilePath()));
    QCOMPARE(scene.showingThrough(area), 0);
    if (blank) {
        // The spot is scaled to device pixels like the counted ones. From 250 up passes as white,
        // which leaves room for small colour differences on the screen.
        const QColor pixel = shown.pixelColor(*blank * shown.devicePixelRatio());
        QVERIFY2(pixel.red() >= 250 && pixel.green() >= 250 && pixel.blue() >= 250, qPrintable(pixel.name()));
    }
}

APP_TEST_MAIN(TestDesktopPopupBackgrounds)
#include "test_desktop_popup_backgrounds.moc"
