// Renders a sample form with every kit control and writes it as a PNG beside the tests, so the
// picture can be looked at; the checks make sure Chinese text and icons have real glyphs.
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_form_workspace.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/icons/desktop_icon_names.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"
#include "support/test_main.h"

#include <QtCore/QDir>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Lays the widgets out left to right in the order given, 8 pixels apart. The returned box has no
// parent, so the caller must place it in a layout or delete it; the box in turn takes over the
// widgets as its children.
QWidget *row(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets) {
        layout->addWidget(widget);
    }
    // The stretch takes the spare width, so the widgets stay together at the left when the box is
    // wider than they need.
    layout->addStretch();
    return box;
}

// Builds four parentless parts (header, editor column, side column, action bar) and joins them in
// the workspace at the end. The values are fixed, so each run draws the same content. The caller
// owns the returned form.
DesktopFormWorkspace *sampleForm()
{
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);

    auto *filters = new DesktopFilterToolbar(
        QStringLiteral("筛选条件"),
        {new DesktopTextFilter(QStringLiteral("项目名称")),
         new DesktopSelectFilter(QStringLiteral("状态"), {{QStringLiteral("1"), QStringLiteral("启用")},
                                                          {QStringLiteral("0"), QStringLiteral("停用")}})},
        {new DesktopFilterActions});
    editorLayout->addWidget(filters);
    editorLayout->addWidget(new DesktopFormSectionGap);

    DesktopFormSection::Options options;
    options.bordered = true;
    auto *section = new DesktopFormSection(QStringLiteral("基本信息"), options);
    DesktopFormField::Options required;
    required.required = true;
    auto *name = new DesktopTextInput(1);
    name->setText(QStringLiteral("城市地铁二号线土建工程"));
    section->addChild(new DesktopFormField(QStringLiteral("项目名称"), name, required));
    auto *code = new DesktopTextInput(1);
    // This input gets no text, so the hint has room to show while its field carries an error; the
    // name input above is the filled counterpart.
    code->setHint(QStringLiteral("请输入项目编号"));
    auto *codeField = new DesktopFormField(QStringLiteral("项目编号"), code);
    codeField->setError(QStringLiteral("项目编号不能为空"));
    section->addChild(codeField);
    auto *password = new DesktopTextInput(1);
    password->setObscure(true);
    password->setText(QStringLiteral("secret"));
    password->setPrefixIcon(QStringLiteral("lock"));
    section->addChild(new DesktopFormField(QStringLiteral("密码"), password));
    section->addChild(new DesktopFormField(
        QStringLiteral("负责人"), new DesktopReadonlyInput(QStringLiteral("张三"), QStringLiteral("-"))));
    auto *select = new DesktopSelectInput(QStringLiteral("请选择状态"));
    select->setValue(QStringLiteral("审批中"));
    // The handlers in this form do nothing, because the test only draws the controls and never
    // clicks them.
    select->setOnTap([] {});
    section->addChild(new DesktopFormField(QStringLiteral("审批状态"), select));
    auto *stepper =
        new DesktopNumberStepper({QStringLiteral("数量"), 2, 999, QStringLiteral("1"), true, 200});
    stepper->setText(QStringLiteral("12.50"));
    section->addChild(new DesktopFormField(QStringLiteral("数量"), stepper));
    auto *toggle = new DesktopSwitch(QStringLiteral("启用"), true);
    toggle->setOnChanged([](bool) {});
    section->addChild(new DesktopFormField(QStringLiteral("是否启用"), toggle));
    auto *notes = new DesktopTextInput(3);
    notes->setHint(QStringLiteral("请输入备注"));
    auto *notesField = new DesktopFormField(QStringLiteral("备注"), notes);
    notesField->setTip(QStringLiteral("最多 500 字"));
    section->addChild(notesField);
    auto *queue = new DesktopAttachmentQueue(true);
    queue->setOnPick([] {});
    queue->setOnRemove([](const DesktopAttachmentItem &) {});
    queue->setOnRetry([](const DesktopAttachmentItem &) {});
    // One attachment is marked as uploaded and one as failed, so both outcomes are on the picture.
    queue->setItems({{1, QStringLiteral("施工合同.pdf"), QStringLiteral("上传成功")},
                     {2, QStringLiteral("现场照片.png"), QStringLiteral("上传失败")}});
    section->addChild(new DesktopFormField(QStringLiteral("附件"), queue));
    // The action row is given a single widget here, so row() first packs the three tags and the
    // plain button into one box.
    section->addChild(new DesktopFormActionRow(
        row({DesktopTag::status(QStringLiteral("待审批")),
             DesktopTag::web(QStringLiteral("已通过"), DesktopTagTone::Success),
             DesktopTag::business(QStringLiteral("projectPayment"), QStringLiteral("项目付款")),
             new DesktopPlainButton(QStringLiteral("新增"), DesktopPlainButtonTone::Primary)})));
    editorLayout->addWidget(section);
    editorLayout->addWidget(new DesktopFormSectionGap);
    auto *notice = new DesktopFormNotice(QStringLiteral("保存失败：网络连接失败，请检查网络后重试"), true);
    editorLayout->addWidget(notice);
    editorLayout->addWidget(new DesktopFormSectionGap);
    auto *error = new DesktopErrorNotice(QStringLiteral("详情加载失败"));
    error->setOnRetry([] {});
    editorLayout->addWidget(error);

    auto *aside = new QWidget;
    auto *asideLayout = new QVBoxLayout(aside);
    asideLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new DesktopContentTabs;
    tabs->setTabs(
        {{QStringLiteral("a"), QStringLiteral("汇总")}, {QStringLiteral("b"), QStringLiteral("明细")}});
    // The selection goes by the key given to setTabs, not by the label that is displayed.
    tabs->setSelected(QStringLiteral("a"));
    asideLayout->addWidget(tabs);
    asideLayout->addWidget(new DesktopSummaryCard(QStringLiteral("合计金额"), QStringLiteral("128,600.00"),
                                                  QStringLiteral("当前筛选结果"), false));
    DesktopMetricCard::Options metric;
    // Same blue as the accent counted in sampleFormRenders, but with alpha 20 and 5 out of 255.
    // Over white, alpha 20 gives a red value near 240 instead of 64, so such a tint does not add
    // to that count.
    metric.gradientColors = {QColor(64, 158, 255, 20), QColor(64, 158, 255, 5)};
    auto *card =
        new DesktopMetricCard(metric, QString(), QStringLiteral("已付款"), QStringLiteral("36,000.00"));
    card->setSelected(true);
    asideLayout->addWidget(card);
    asideLayout->addStretch();

    auto *bar = new DesktopFormActionBar(QStringLiteral("提交项目结算"));
    bar->setOnSubmit([] {});
    bar->setOnCancel([] {});
    auto *header = new DesktopFormPageHeader(
        QStringLiteral("新增项目结算"), QStringLiteral("填写结算信息后提交审批"),
        {new DesktopButton(QStringLiteral("导出"), DesktopButton::Variant::Outlined)});
    return new DesktopFormWorkspace(header, editor, aside, bar, 1200);
}

// True when every glyph that the font gives the text is a real one (no missing-glyph box).
bool rendersWithoutTofu(const QString &text, const QFont &font)
{
    // Glyph runs exist only once a line has been laid out, hence the begin, create and end calls
    // in this order. No line width is set, so the text stays on one line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Qt splits the runs by font, so characters taken from a fallback font arrive in a run of
    // their own. They count as real glyphs too: the function tells whether the text can be drawn,
    // not whether the given font covers it alone.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Without this check, text that yields no glyphs, such as an empty string, would skip the loop
    // and pass.
    if (runs.isEmpty()) {
        return false;
    }
    for (const QGlyphRun &run : runs) {
        for (quint32 glyph : run.glyphIndexes()) {
            // Glyph index 0 is the missing-glyph entry in TrueType and OpenType fonts.
            if (glyph == 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared.
class TestDesktopKitScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chineseTextHasGlyphs();
    void iconsHaveGlyphs();
    void sampleFormRenders();
};

void TestDesktopKitScreenshot::initTestCase()
{
    // Applied before the other slots, so the font checks and the form run under the same theme.
    applyDesktopTheme(*qApp);
}

void TestDesktopKitScreenshot::chineseTextHasGlyphs()
{
    // Qt substitutes another family when the requested one is not installed, so the resolved name
    // is checked and printed on failure.
    const QRawFont cjk = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    QVERIFY2(cjk.familyName().contains(QStringLiteral("Noto Sans CJK")), qPrintable(cjk.familyName()));
    // 0x4E2D and 0x6587 are the first two characters of the text below. The raw font is asked
    // directly, so fallback cannot help here, unlike in rendersWithoutTofu.
    QVERIFY(cjk.supportsCharacter(QChar(0x4E2D)));
    QVERIFY(cjk.supportsCharacter(QChar(0x6587)));
    QVERIFY(rendersWithoutTofu(QStringLiteral("中文项目结算"), DesktopThemeFonts::font(14)));
    QVERIFY(
        rendersWithoutTofu(QStringLiteral("提交 Project 123"), DesktopThemeFonts::font(18, QFont::DemiBold)));
}

void TestDesktopKitScreenshot::iconsHaveGlyphs()
{
    // A raw font has no fallback, so each icon must be in the icon font itself.
    const QRawFont icons = QRawFont::fromFont(DesktopThemeFonts::iconFont(20));
    for (const QString &name :
         {QStringLiteral("search"), QStringLiteral("close"), QStringLiteral("keyboard_arrow_down")}) {
        QVERIFY2(icons.supportsCharacter(*desktopIconCodepoint(name)), qPrintable(name));
    }
}

void TestDesktopKitScreenshot::sampleFormRenders()
{
    // A failing QVERIFY returns from the slot at once; the smart pointer still deletes the form
    // then.
    std::unique_ptr<DesktopFormWorkspace> form(sampleForm());
    form->resize(1280, 1200);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    DesktopToast::showSuccess(form.get(), QStringLiteral("保存成功"));
    // Unlike a plain sleep, qWait keeps handling events, so pending layout, paint and timer work
    // goes on before the grab.
    QTest::qWait(600);
    const QPixmap picture = form->grab();
    QVERIFY(!picture.isNull());
    // The picture goes beside the test executable and replaces the one from an earlier run. It is
    // saved before the colour count, so it can still be looked at when that check fails.
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kit-sample-form.png"));
    QVERIFY(picture.save(path));
    qInfo("sample form written to %s", qPrintable(path));
    // The accent blue of the primary button and the focus colours are on the picture.
    const QImage image = picture.toImage();
    int accent = 0;
    // Stepping by 2 both ways reads a quarter of the pixels: 640 x 600 = 384,000 samples for a
    // 1280 x 1200 image.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may differ by at most 7, which accepts red 57 to 71, green 151 to 165
            // and blue from 248 up. Strongly blended edge pixels fall outside.
            if (qAbs(pixel.red() - 0x40) < 8 && qAbs(pixel.green() - 0x9E) < 8 &&
                qAbs(pixel.blue() - 0xFF) < 8) {
                ++accent;
            }
        }
    }
    // At least 101 samples must match, roughly 400 pixels of solid accent, or a block a little
    // over 20 x 20.
    QVERIFY(accent > 100);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; otherwise the meta-object code would be missing at link time.
APP_TEST_MAIN(TestDesktopKitScreenshot)
#include "test_desktop_kit_screenshot.moc"
