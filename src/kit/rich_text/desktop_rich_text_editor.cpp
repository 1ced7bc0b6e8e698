/*
 * Shows an HTML value as an editable QTextDocument and reports each edit as HTML through the
 * m_onChanged callback. The constructor imports the value; HTML that cannot be imported opens as
 * plain source text, and the editor never rewrites it. Toolbar actions change the meaning
 * properties of characters or blocks, derive the display from them again, and so trigger
 * documentChanged(), which writes the HTML and hands it to report(). Typed source text reaches
 * report() directly. m_enabled and m_sourceMode decide which path is open, so every action tests
 * them and refreshEnabled() must run after either changes.
 */
#include "kit/rich_text/desktop_rich_text_editor.h"

#include "core/async/ignoring_failure.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/rich_text/desktop_rich_text_area.h"
#include "kit/rich_text/desktop_rich_text_document.h"
#include "kit/rich_text/desktop_rich_text_policy.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPromise>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

using namespace DesktopRichTextFormat;

// Shows a window-modal file dialog without a nested event loop and resumes when it is answered.
// The result is empty when the dialog is rejected, returns no file, or is destroyed before it
// finishes.
QCoro::Task<std::optional<QString>> chooseWithDialog(QWidget *parent, QStringList extensions)
{
    // The extensions jpg and png become the filter text "*.jpg *.png".
    QStringList patterns;
    for (const QString &extension : std::as_const(extensions)) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    // Shared between the two handlers below, since either of them may have to deliver the answer.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("插入图片"), QString(),
                                   QStringLiteral("图片 (%1)").arg(patterns.join(QLatin1Char(' '))));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // With WA_DeleteOnClose a finished dialog is destroyed as well, so both handlers run. This
    // flag lets only the first one answer the promise.
    auto settled = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, settled](int result) {
        if (*settled) {
            return;
        }
        *settled = true;
        const QStringList files = dialog->selectedFiles();
        promise->addResult(result == QDialog::Accepted && !files.isEmpty()
                               ? std::optional<QString>(files.first())
                               : std::nullopt);
        promise->finish();
    });
    // Covers a dialog that goes away with its parent window and never emits finished. Without an
    // answer here the waiting coroutine would never resume.
    QObject::connect(dialog, &QObject::destroyed, [promise, settled] {
        if (!*settled) {
            *settled = true;
            promise->addResult(std::nullopt);
            promise->finish();
        }
    });
    dialog->open();
    co_return co_await future;
}

// A block without the property gives 0, which stands for body text; 1 to 6 are the heading levels.
int headingOf(const QTextBlock &block)
{
    return block.blockFormat().intProperty(Heading);
}

// A plain QWidget draws nothing by itself, so the line is its own background: one pixel wide,
// filled with the palette's Window colour. It has no parent until a layout takes it.
QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedSize(1, 20);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

bool isAllowedLink(const QString &href)
{
    const QString lower = href.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")) ||
           lower.startsWith(QLatin1String("mailto:"));
}

// Each pair is a menu label and the CSS text stored unchanged as the Color property.
const QList<QPair<QString, QString>> textColors{
    {QStringLiteral("黑色"), QStringLiteral("#303133")}, {QStringLiteral("红色"), QStringLiteral("#f56c6c")},
    {QStringLiteral("橙色"), QStringLiteral("#e6a23c")}, {QStringLiteral("绿色"), QStringLiteral("#67c23a")},
    {QStringLiteral("蓝色"), QStringLiteral("#409eff")}, {QStringLiteral("灰色"), QStringLiteral("#909399")}};
// Same layout as textColors, but the CSS text goes into the Background property.
const QList<QPair<QString, QString>> fillColors{{QStringLiteral("黄色"), QStringLiteral("#fff3bf")},
                                                {QStringLiteral("绿色"), QStringLiteral("#e1f3d8")},
                                                {QStringLiteral("蓝色"), QStringLiteral("#d9ecff")},
                                                {QStringLiteral("红色"), QStringLiteral("#fde2e2")},
                                                {QStringLiteral("灰色"), QStringLiteral("#f4f4f5")}};

} // namespace

// m_original keeps the value exactly as given, while m_value follows what was last reported. Both
// start equal, so building the editor reports nothing.
DesktopRichTextEditor::DesktopRichTextEditor(const QString &value,
                                             std::function<void(const QString &)> onChanged, bool enabled,
                                             QWidget *parent)
    : QWidget(parent)
    , m_original(value)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_enabled(enabled)
    , m_chooser(chooseWithDialog)
{
    setObjectName(QStringLiteral("desktop-rich-text-editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_area = new DesktopRichTextArea(this);
    // The import is tried only for HTML that the policy accepts. If either step fails, whatever
    // was partly imported is cleared and the editor starts in source mode with the untouched text.
    const bool supported = DesktopRichTextPolicy::isSupported(value);
    const bool converted = supported && DesktopRichTextImporter::fill(m_area->document(), value);
    if (!converted) {
        m_area->document()->clear();
    }
    // Loading must not be a step the user can undo, or the first undo would empty the document.
    m_area->document()->clearUndoRedoStacks();
    // The writer may format the same content differently from the given HTML. This output of the
    // unedited document is what documentChanged() compares with to recognise that nothing has
    // really changed.
    m_baseline = DesktopRichTextWriter::write(m_area->document());
    m_sourceMode = !converted;

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_htmlButton = new DesktopButton(QStringLiteral("编辑 HTML"), DesktopButton::Variant::Text, this);
    m_htmlButton->setObjectName(QStringLiteral("desktop-rich-text-html"));
    m_htmlButton->setOnPressed([this] { enterSourceMode(); });
    top->addWidget(m_htmlButton);
    top->addStretch(1);
    m_imageButton =
        new DesktopIconButton(QStringLiteral("image"), QStringLiteral("插入图片（小于 5 MB）"), 32, 18, this);
    m_imageButton->setObjectName(QStringLiteral("desktop-rich-text-image"));
    // The coroutine runs on after the click handler returns, so nothing waits for it here;
    // insertImage() shows chooser errors itself.
    m_imageButton->setOnPressed([this] { ignoringFailure(insertImage()); });
    top->addWidget(m_imageButton);
    layout->addLayout(top);

    // Creates both m_toolbar and m_linkRow, so it has to come before the two are added to the
    // layout.
    buildToolbar();
    layout->addWidget(m_toolbar);
    layout->addWidget(m_linkRow);

    m_area->setFixedHeight(areaHeight);
    layout->addWidget(m_area);
    // Connected only after the import, so that filling the document does not count as an edit.
    connect(m_area->document(), &QTextDocument::contentsChanged, this,
            &DesktopRichTextEditor::documentChanged);

    m_source = new DesktopTextInput(14, this);
    m_source->setObjectName(QStringLiteral("desktop-rich-text-source"));
    m_source->setFieldKey(QStringLiteral("desktop-rich-text-source-field"));
    m_source->setMarksChanged(false);
    m_source->setText(m_value);
    const int lineHeight = QFontMetrics(DesktopThemeFonts::font(14)).lineSpacing();
    // Room for eight lines plus 16 pixels: a line spacing of 20 gives 176.
    m_source->setMinimumBoxHeight(lineHeight * 8 + 16);
    // In rich text mode report() writes into this field itself, so its text counts as input only
    // in source mode.
    connect(m_source, &DesktopTextInput::textEdited, this, [this](const QString &text) {
        if (m_sourceMode && m_enabled) {
            report(text);
        }
    });
    layout->addWidget(m_source);

    m_imageError = new QLabel(this);
    m_imageError->setObjectName(QStringLiteral("desktop-rich-text-image-error"));
    // Part of the message can come from an exception, and plain text keeps it from being read as
    // markup.
    m_imageError->setTextFormat(Qt::PlainText);
    m_imageError->setWordWrap(true);
    m_imageError->setFont(DesktopThemeFonts::font(12));
    QPalette errorPalette = m_imageError->palette();
    errorPalette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_imageError->setPalette(errorPalette);
    m_imageError->hide();
    layout->addWidget(m_imageError);

    // Ends the building phase during which documentChanged() ignores the document.
    // refreshEnabled() touches the area, the source field and all toolbar controls, so it can run
    // only once they exist.
    m_building = false;
    refreshEnabled();
}

DesktopRichTextEditor::~DesktopRichTextEditor()
{
    // The area and its document go after this object: they must not call back into it.
    disconnect(m_area->document(), nullptr, this, nullptr);
}

// Used twice: as the filter offered to the chooser and as the check in insertPickedImage(),
// because a chooser may return a path outside the filter.
QStringList DesktopRichTextEditor::imageExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("svg")};
}

// An empty function brings the file dialog back, so insertImage() always has something to call.
void DesktopRichTextEditor::setImageChooser(ImageChooser chooser)
{
    m_chooser = chooser ? std::move(chooser) : ImageChooser(chooseWithDialog);
}

// Uses isHidden() rather than isVisible(), because the latter is also false while a parent is not
// shown, and the message would then seem to be missing.
QString DesktopRichTextEditor::imageError() const
{
    return m_imageError->isHidden() ? QString() : m_imageError->text();
}

// Adds an icon button whose action works on the area's current selection. The button takes no
// focus when clicked, and the area gets the focus back after the action so that typing can go on.
DesktopIconButton *DesktopRichTextEditor::addButton(QLayout *group, const QString &key, const QString &icon,
                                                    const QString &tooltip, std::function<void()> action)
{
    auto *button = new DesktopIconButton(icon, tooltip, 28, 18);
    button->setObjectName(QStringLiteral("desktop-rich-text-") + key);
    button->setFocusPolicy(Qt::NoFocus);
    button->setColor(DesktopPalette::regularText);
    button->setOnPressed([this, action = std::move(action)] {
        if (!m_enabled || m_sourceMode) {
            return;
        }
        action();
        m_area->setFocus(Qt::OtherFocusReason);
    });
    group->addWidget(button);
    // Registered so that refreshEnabled() can switch it together with the others.
    m_toolbarControls.append(button);
    return button;
}

// Adds an icon button that opens a list of actions. The state is tested when the menu opens and
// again when an entry is chosen, since the editor may be disabled while the menu is open.
void DesktopRichTextEditor::addMenu(QLayout *group, const QString &key, const QString &icon,
                                    const QString &tooltip,
                                    const QList<QPair<QString, std::function<void()>>> &entries)
{
    auto *menu = new DesktopSelectMenu;
    menu->setObjectName(QStringLiteral("desktop-rich-text-") + key + QStringLiteral("-menu"));
    auto *trigger = new DesktopIconButton(icon, tooltip, 28, 18);
    trigger->setObjectName(QStringLiteral("desktop-rich-text-") + key);
    trigger->setFocusPolicy(Qt::NoFocus);
    trigger->setColor(DesktopPalette::regularText);
    menu->setTrigger(trigger);
    menu->setFixedSize(28, 28);
    menu->setFocusFirstItemOnOpen(true);
    // The handler belongs to the trigger, not to the menu, so it holds the menu through a guarded
    // pointer and does nothing once the menu is gone.
    QPointer<DesktopSelectMenu> guard(menu);
    trigger->setOnPressed([this, guard] {
        if (guard && m_enabled && !m_sourceMode) {
            guard->toggle();
        }
    });
    QList<QWidget *> items;
    for (const auto &[label, action] : entries) {
        auto *item = new DesktopMenuItemButton(label);
        item->setOnPressed([this, action] {
            if (m_enabled && !m_sourceMode) {
                action();
            }
        });
        items.append(item);
    }
    menu->setItems(items);
    menu->setOnClose([this] { m_area->setFocus(Qt::OtherFocusReason); });
    group->addWidget(menu);
    // The trigger is registered, not the menu, because refreshEnabled() acts only on
    // DesktopIconButton.
    m_toolbarControls.append(trigger);
}

void DesktopRichTextEditor::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("desktop-rich-text-toolbar"));
    auto *flow = new DesktopFlowLayout(m_toolbar, 4, 4);
    flow->setMinimumItemHeight(28);

    // In this and the next three lists the first entry passes an invalid QVariant, which removes
    // the property. Default is therefore the absence of a property and not a value of its own.
    QList<QPair<QString, std::function<void()>>> sizes{
        {QStringLiteral("默认字号"), [this] { setCharProperty(FontSize, QVariant()); }}};
    // Stored as CSS text such as "14px", the form in which the FontSize property is kept.
    for (int size : {12, 14, 16, 18, 20, 24, 32}) {
        sizes.append({QStringLiteral("%1px").arg(size),
                      [this, size] { setCharProperty(FontSize, QStringLiteral("%1px").arg(size)); }});
    }
    QList<QPair<QString, std::function<void()>>> colors{
        {QStringLiteral("默认颜色"), [this] { setCharProperty(Color, QVariant()); }}};
    for (const auto &[label, css] : textColors) {
        colors.append({label, [this, css] { setCharProperty(Color, css); }});
    }
    QList<QPair<QString, std::function<void()>>> fills{
        {QStringLiteral("无背景"), [this] { setCharProperty(Background, QVariant()); }}};
    for (const auto &[label, css] : fillColors) {
        fills.append({label, [this, css] { setCharProperty(Background, css); }});
    }
    QList<QPair<QString, std::function<void()>>> headings{
        {QStringLiteral("正文"), [this] { setBlockProperty(Heading, QVariant()); }}};
    // The level is stored as an int because QTextFormat::intProperty(), which headingOf() uses,
    // gives 0 for other types.
    for (int level = 1; level <= 6; ++level) {
        headings.append(
            {QStringLiteral("标题 %1").arg(level), [this, level] { setBlockProperty(Heading, level); }});
    }

    addButton(flow, QStringLiteral("undo"), QStringLiteral("undo"), QStringLiteral("撤销"),
              [this] { m_area->undo(); });
    addButton(flow, QStringLiteral("redo"), QStringLiteral("redo"), QStringLiteral("重做"),
              [this] { m_area->redo(); });
    addMenu(flow, QStringLiteral("font-size"), QStringLiteral("format_size"), QStringLiteral("字号"), sizes);
    addButton(flow, QStringLiteral("bold"), QStringLiteral("format_bold"), QStringLiteral("加粗"),
              [this] { toggleChar(Bold); });
    addButton(flow, QStringLiteral("italic"), QStringLiteral("format_italic"), QStringLiteral("斜体"),
              [this] { toggleChar(Italic); });
    addButton(flow, QStringLiteral("underline"), QStringLiteral("format_underlined"),
              QStringLiteral("下划线"), [this] { toggleChar(Underline); });
    addButton(flow, QStringLiteral("strike"), QStringLiteral("strikethrough_s"), QStringLiteral("删除线"),
              [this] { toggleChar(Strike); });
    addButton(flow, QStringLiteral("code"), QStringLiteral("code"), QStringLiteral("行内代码"),
              [this] { toggleChar(Code); });
    // Subscript and superscript share the Vertical property and so exclude each other. On
    // superscript text (2) this button sets 1; pressed again it finds 1 and removes the property.
    addButton(flow, QStringLiteral("subscript"), QStringLiteral("subscript"), QStringLiteral("下标"), [this] {
        setCharProperty(Vertical,
                        m_area->currentCharFormat().intProperty(Vertical) == 1 ? QVariant() : QVariant(1));
    });
    addButton(
        flow, QStringLiteral("superscript"), QStringLiteral("superscript"), QStringLiteral("上标"), [this] {
            setCharProperty(Vertical, m_area->currentCharFormat().intProperty(Vertical) == 2 ? QVariant()
                                                                                             : QVariant(2));
        });
    addMenu(flow, QStringLiteral("color"), QStringLiteral("format_color_text"), QStringLiteral("文字颜色"),
            colors);
    addMenu(flow, QStringLiteral("background"), QStringLiteral("format_color_fill"),
            QStringLiteral("背景颜色"), fills);
    addButton(flow, QStringLiteral("clear"), QStringLiteral("format_clear"), QStringLiteral("清除格式"),
              [this] { clearFormatting(); });
    flow->addWidget(divider());
    // Left is the default alignment, so it is kept as no property at all.
    addButton(flow, QStringLiteral("align-left"), QStringLiteral("format_align_left"),
              QStringLiteral("左对齐"), [this] { setBlockProperty(Align, QVariant()); });
    addButton(flow, QStringLiteral("align-center"), QStringLiteral("format_align_center"),
              QStringLiteral("居中"), [this] { setBlockProperty(Align, QStringLiteral("center")); });
    addButton(flow, QStringLiteral("align-right"), QStringLiteral("format_align_right"),
              QStringLiteral("右对齐"), [this] { setBlockProperty(Align, QStringLiteral("right")); });
    addButton(flow, QStringLiteral("align-justify"), QStringLiteral("format_align_justify"),
              QStringLiteral("两端对齐"), [this] { setBlockProperty(Align, QStringLiteral("justify")); });
    flow->addWidget(divider());
    addMenu(flow, QStringLiteral("heading"), QStringLiteral("title"), QStringLiteral("标题"), headings);
    flow->addWidget(divider());
    addButton(flow, QStringLiteral("numbered-list"), QStringLiteral("format_list_numbered"),
              QStringLiteral("编号列表"), [this] { toggleList(true); });
    addButton(flow, QStringLiteral("bullet-list"), QStringLiteral("format_list_bulleted"),
              QStringLiteral("项目符号列表"), [this] { toggleList(false); });
    addButton(flow, QStringLiteral("code-block"), QStringLiteral("data_object"), QStringLiteral("代码块"),
              [this] { toggleBlockFlag(Pre); });
    flow->addWidget(divider());
    addButton(flow, QStringLiteral("quote"), QStringLiteral("format_quote"), QStringLiteral("引用"),
              [this] { toggleBlockFlag(Quote); });
    addButton(flow, QStringLiteral("indent"), QStringLiteral("format_indent_increase"),
              QStringLiteral("增加缩进"), [this] { indent(1); });
    addButton(flow, QStringLiteral("outdent"), QStringLiteral("format_indent_decrease"),
              QStringLiteral("减少缩进"), [this] { indent(-1); });
    flow->addWidget(divider());
    addButton(flow, QStringLiteral("link"), QStringLiteral("link"), QStringLiteral("链接"),
              [this] { showLinkRow(); });

    // Built here but placed below the toolbar by the constructor. It stays hidden until
    // showLinkRow() opens it.
    m_linkRow = new QWidget(this);
    m_linkRow->setObjectName(QStringLiteral("desktop-rich-text-link-row"));
    auto *linkLayout = new QHBoxLayout(m_linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(8);
    m_linkInput = new DesktopTextInput(1, m_linkRow);
    m_linkInput->setObjectName(QStringLiteral("desktop-rich-text-link-input"));
    m_linkInput->setHint(QStringLiteral("输入链接地址，留空则移除链接"));
    // Submitting the field and pressing the confirm button both end in applyLink(), so the address
    // is checked the same way.
    connect(m_linkInput, &DesktopTextInput::submitted, this, [this] { applyLink(); });
    linkLayout->addWidget(m_linkInput, 1);
    auto *confirm = new DesktopButton(QStringLiteral("确定"), DesktopButton::Variant::Filled, m_linkRow);
    confirm->setObjectName(QStringLiteral("desktop-rich-text-link-confirm"));
    confirm->setOnPressed([this] { applyLink(); });
    linkLayout->addWidget(confirm);
    auto *cancel = new DesktopButton(QStringLiteral("取消"), DesktopButton::Variant::Outlined, m_linkRow);
    cancel->setOnPressed([this] { m_linkRow->hide(); });
    linkLayout->addWidget(cancel);
    m_linkError = new QLabel(m_linkRow);
    m_linkError->setTextFormat(Qt::PlainText);
    QPalette palette = m_linkError->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_linkError->setPalette(palette);
    linkLayout->addWidget(m_linkError);
    m_linkRow->hide();
}

void DesktopRichTextEditor::setEditorEnabled(bool enabled)
{
    m_enabled = enabled;
    refreshEnabled();
}

// Derives the state of the widgets from m_enabled and m_sourceMode alone, so calling it again is
// harmless. A disabled editor stays readable: the text fields become read-only and are not hidden.
void DesktopRichTextEditor::refreshEnabled()
{
    m_area->setReadOnly(!m_enabled);
    m_source->setReadOnly(!m_enabled);
    for (QWidget *control : std::as_const(m_toolbarControls)) {
        if (auto *button = qobject_cast<DesktopIconButton *>(control)) {
            button->setActive(m_enabled);
        }
    }
    m_htmlButton->setText(m_sourceMode ? QStringLiteral("HTML 内容（保留原格式）")
                                       : QStringLiteral("编辑 HTML"));
    // In source mode the button only serves as the label of the field and cannot be pressed.
    m_htmlButton->setActive(m_enabled && !m_sourceMode);
    // The two texts differ in length, so the layout has to ask for the width again.
    m_htmlButton->updateGeometry();
    m_imageButton->setVisible(!m_sourceMode);
    m_imageButton->setActive(m_enabled);
    m_toolbar->setVisible(!m_sourceMode);
    m_area->setVisible(!m_sourceMode);
    m_source->setVisible(m_sourceMode);
    // The row is only ever hidden here, never shown: whether it is open in rich text mode is up to
    // showLinkRow() and applyLink().
    if (m_sourceMode) {
        m_linkRow->hide();
    }
}

// Goes one way only; no method here sets m_sourceMode back. The field gets m_value, not fresh
// writer output, so a document without edits opens with its original HTML.
void DesktopRichTextEditor::enterSourceMode()
{
    if (m_sourceMode || !m_enabled) {
        return;
    }
    m_sourceMode = true;
    m_source->setText(m_value);
    refreshEnabled();
}

// Runs on every change of the document, formatting included, and writes the whole document each
// time.
void DesktopRichTextEditor::documentChanged()
{
    if (m_building || m_sourceMode || !m_enabled) {
        return;
    }
    const QString html = DesktopRichTextWriter::write(m_area->document());
    // When the content is back at its starting state, for example after a letter is typed and
    // deleted again, the original text is reported in place of the writer's version. An edit that
    // is undone thus leaves the value exactly as it was given.
    report(html == m_baseline ? m_original : html);
}

// The single way out for a new value. A value equal to the last one is dropped, so the callback
// hears only real changes.
void DesktopRichTextEditor::report(const QString &value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    // Keeps the hidden source field in step. In source mode the value came from that field, and
    // setting it again would disturb the user's typing.
    if (!m_sourceMode) {
        m_source->setText(value);
    }
    // Called last, when m_value and the source field already hold the new value, so a callback
    // that looks at the editor finds it up to date.
    if (m_onChanged) {
        m_onChanged(value);
    }
}

void DesktopRichTextEditor::showImageError(const QString &message)
{
    m_imageError->setText(QStringLiteral("图片插入失败：") + message);
    m_imageError->show();
}

// Asks the chooser for a path and inserts the picture. The editor may be destroyed while the
// chooser is open, so after the wait no member is touched before the guard is tested.
QCoro::Task<void> DesktopRichTextEditor::insertImage()
{
    if (!m_enabled || m_sourceMode) {
        co_return;
    }
    QPointer<DesktopRichTextEditor> guard(this);
    std::optional<QString> path;
    try {
        path = co_await m_chooser(this, imageExtensions());
    } catch (const std::exception &error) {
        if (guard) {
            showImageError(QString::fromUtf8(error.what()));
        }
        co_return;
    } catch (...) {
        if (guard) {
            showImageError(QStringLiteral("无法读取所选图片"));
        }
        co_return;
    }
    // The editor may also have been disabled or switched to source mode in the meantime. An empty
    // path means that the user cancelled.
    if (!guard || !m_enabled || m_sourceMode || !path) {
        co_return;
    }
    insertPickedImage(*path);
}

// Embeds the file in the document as a data URL, so the HTML does not depend on the file
// afterwards. Every check comes before the document is touched, so a rejected file leaves it
// unchanged.
void DesktopRichTextEditor::insertPickedImage(const QString &path)
{
    const QFileInfo info(path);
    // The size on disk is checked before anything is read.
    if (!info.isFile() || info.size() >= maxImageBytes) {
        showImageError(QStringLiteral("图片须小于 5 MB"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showImageError(QStringLiteral("图片须小于 5 MB"));
        return;
    }
    // The file may have grown since its size was checked. Reading at most maxImageBytes bounds the
    // memory used, and a full read means the limit has been reached.
    const QByteArray contents = file.read(maxImageBytes);
    if (contents.size() >= maxImageBytes || file.error() != QFileDevice::NoError) {
        showImageError(QStringLiteral("图片须小于 5 MB"));
        return;
    }
    const QString extension = info.suffix().toLower();
    if (!imageExtensions().contains(extension)) {
        showImageError(QStringLiteral("请选择 JPG、PNG 或 SVG 图片"));
        return;
    }
    // The suffix is one of the four allowed here, so what is neither svg nor png is jpg or jpeg,
    // and both use the type jpeg.
    const QString type = extension == QLatin1String("svg")   ? QStringLiteral("svg+xml")
                         : extension == QLatin1String("png") ? QStringLiteral("png")
                                                             : QStringLiteral("jpeg");
    QTextImageFormat image;
    image.setName(QStringLiteral("data:image/") + type + QStringLiteral(";base64,") +
                  QString::fromLatin1(contents.toBase64()));
    QTextDocument *document = m_area->document();
    // The picture goes in at the selection's anchor. characterCount() includes the final paragraph
    // separator, so the last valid position is one less: an empty document has a count of 1 and
    // gives position 0.
    const int position = qBound(0, m_area->textCursor().anchor(), qMax(0, document->characterCount() - 1));
    // A new cursor carries no selection, so text that was selected stays and is not replaced by
    // the picture.
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.insertImage(image);
    m_area->setTextCursor(cursor);
}

// Applies an edit to the character formats of the selection, piece by piece, so that properties
// the edit does not touch keep their differences. The display is derived again for each piece from
// the heading of its block.
void DesktopRichTextEditor::editChars(const CharEdit &edit)
{
    QTextCursor cursor = m_area->textCursor();
    // With nothing selected, only the format for the text typed next changes, and the document
    // itself stays as it is.
    if (!cursor.hasSelection()) {
        QTextCharFormat format = m_area->currentCharFormat();
        edit(format);
        refreshCharDisplay(format, headingOf(cursor.block()));
        m_area->setCurrentCharFormat(format);
        return;
    }
    struct Piece
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    // Collected first and applied later, because setting a format can split or merge the fragments
    // that the loop is walking through. Formats do not change text length, so the stored positions
    // stay valid.
    QList<Piece> pieces;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument *document = m_area->document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment down to the selection: with 3 to 8 selected, fragments 0 to 5 and
            // 5 to 10 give the pieces 3 to 5 and 5 to 8.
            const int from = qMax(fragment.position(), start);
            const int to = qMin(fragment.position() + fragment.length(), end);
            if (from >= to) {
                continue;
            }
            QTextCharFormat format = fragment.charFormat();
            edit(format);
            refreshCharDisplay(format, headingOf(block));
            pieces.append(Piece{from, to, format});
        }
    }
    // Makes all pieces one undo step.
    cursor.beginEditBlock();
    for (const Piece &piece : std::as_const(pieces)) {
        QTextCursor range(document);
        range.setPosition(piece.from);
        range.setPosition(piece.to, QTextCursor::KeepAnchor);
        // Replaces the format instead of merging it, since a merge would keep properties that the
        // edit has removed.
        range.setCharFormat(piece.format);
    }
    cursor.endEditBlock();
}

// The format at the cursor decides for the whole selection, so a mixed selection becomes uniform.
void DesktopRichTextEditor::toggleChar(int property)
{
    const bool on = !m_area->currentCharFormat().boolProperty(property);
    // Off removes the property instead of storing false. On has to be a real bool, because
    // QTextFormat::boolProperty() returns false for values of other types.
    setCharProperty(property, on ? QVariant(true) : QVariant());
}

// An invalid value removes the property; the default entries and the toggles rely on this.
void DesktopRichTextEditor::setCharProperty(int property, const QVariant &value)
{
    editChars([property, value](QTextCharFormat &format) {
        value.isValid() ? format.setProperty(property, value) : format.clearProperty(property);
    });
}

// Removes the meaning properties of the characters, links included, and leaves the block
// properties alone. editChars() then restores the look that the block's heading gives.
void DesktopRichTextEditor::clearFormatting()
{
    editChars([](QTextCharFormat &format) {
        // A picture lives in its character format, with its source as the name. The format is
        // therefore rebuilt as an image format with that name alone; a plain format would lose the
        // picture.
        const QTextCharFormat cleared =
            format.isImageFormat() ? QTextCharFormat(QTextImageFormat()) : QTextCharFormat();
        const QString name = format.isImageFormat() ? format.toImageFormat().name() : QString();
        format = cleared;
        if (!name.isEmpty()) {
            QTextImageFormat image;
            image.setName(name);
            format = image;
        }
    });
}

// Runs the edit on each block from the start to the end of the selection, both included, or on the
// cursor's block when nothing is selected. The edit may change formats and lists but must not add
// or remove blocks, as the loop goes on from the block it was given.
void DesktopRichTextEditor::editBlocks(const std::function<void(QTextBlock &)> &edit)
{
    QTextCursor cursor = m_area->textCursor();
    QTextDocument *document = m_area->document();
    QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // An edit block covers the whole document, so changes that the edit makes through its own
    // cursors join the same undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        edit(block);
        if (block == last) {
            break;
        }
    }
    cursor.endEditBlock();
}

void DesktopRichTextEditor::setBlockProperty(int property, const QVariant &value)
{
    QTextDocument *document = m_area->document();
    editBlocks([&](QTextBlock &block) {
        // Starting from the block's existing format keeps its other properties and its list, since
        // Qt records list membership in the block format.
        QTextBlockFormat format = block.blockFormat();
        value.isValid() ? format.setProperty(property, value) : format.clearProperty(property);
        refreshBlockDisplay(format);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
        if (property == Heading) {
            // The look of the text follows the new heading.
            const int heading = format.intProperty(Heading);
            // Collected before any change for the same reason as in editChars(). A fragment at
            // position 10 with length 4 is later selected as 10 to 14.
            QList<QPair<QPair<int, int>, QTextCharFormat>> pieces;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextCharFormat chars = it.fragment().charFormat();
                refreshCharDisplay(chars, heading);
                pieces.append({{it.fragment().position(), it.fragment().length()}, chars});
            }
            for (const auto &piece : std::as_const(pieces)) {
                QTextCursor range(document);
                range.setPosition(piece.first.first);
                range.setPosition(piece.first.first + piece.first.second, QTextCursor::KeepAnchor);
                range.setCharFormat(piece.second);
            }
        }
    });
}

// Turns Pre or Quote on or off for all selected blocks, following the state of the block at the
// cursor. Quote is a number, so any value but 0 counts as on, and switching on stores 1; Pre is a
// bool.
void DesktopRichTextEditor::toggleBlockFlag(int property)
{
    const QTextBlockFormat current = m_area->textCursor().block().blockFormat();
    const bool on = property == Quote ? current.intProperty(Quote) == 0 : !current.boolProperty(property);
    editBlocks([&](QTextBlock &block) {
        // The block leaves its list before its format is read; a format read earlier would put it
        // back into the list when set.
        if (QTextList *list = block.textList()) {
            list->remove(block);
        }
        QTextBlockFormat format = block.blockFormat();
        // QTextList::remove() adds the list's indent to the block so that it keeps its place.
        // Resetting it moves the block back to the margin.
        format.setIndent(0);
        if (on) {
            format.setProperty(property, property == Quote ? QVariant(1) : QVariant(true));
        } else {
            format.clearProperty(property);
        }
        refreshBlockDisplay(format);
        QTextCursor(block).setBlockFormat(format);
    });
}

// Pressing the button for the kind of list at the cursor dissolves it; otherwise the selected
// blocks become one new list of the wanted kind.
void DesktopRichTextEditor::toggleList(bool numbered)
{
    QTextCursor cursor = m_area->textCursor();
    const QTextList *current = cursor.block().textList();
    // Disc, circle and square are the bullet styles. Any other style, such as letters or Roman
    // numerals, counts as numbered.
    const auto isNumbered = [](const QTextList *list) {
        const QTextListFormat::Style style = list->format().style();
        return style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
               style != QTextListFormat::ListSquare;
    };
    if (current && isNumbered(current) == numbered) {
        editBlocks([](QTextBlock &block) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                QTextCursor(block).setBlockFormat(format);
            }
        });
        return;
    }
    // Edit blocks nest, so the one inside editBlocks() and the creation of the list undo together
    // as one step.
    cursor.beginEditBlock();
    editBlocks([](QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        // A list item gives up code block, quote and padding, while heading and alignment remain.
        format.clearProperty(Pre);
        format.clearProperty(Quote);
        format.clearProperty(Padding);
        refreshBlockDisplay(format);
        QTextCursor(block).setBlockFormat(format);
    });
    QTextListFormat format;
    format.setStyle(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    // Changing the kind of an existing list keeps its nesting level; a new list starts at level 1.
    format.setIndent(current ? current->format().indent() : 1);
    cursor.createList(format);
    cursor.endEditBlock();
}

// Shifts each selected block by one step: a paragraph through its Padding, a list item by moving
// it to a list of another level.
void DesktopRichTextEditor::indent(int step)
{
    editBlocks([&](QTextBlock &block) {
        QTextList *list = block.textList();
        if (!list) {
            QTextBlockFormat format = block.blockFormat();
            // Kept between 0 and 320 pixels: 64 with a step of -1 gives 32, and a further step
            // gives 0, which removes the property.
            const int padding = qBound(0, format.intProperty(Padding) + step * indentStep, indentStep * 10);
            padding > 0 ? format.setProperty(Padding, padding) : format.clearProperty(Padding);
            refreshBlockDisplay(format);
            QTextCursor(block).setBlockFormat(format);
            return;
        }
        // Copied before the block is removed, because Qt deletes a list that loses its last block.
        QTextListFormat format = list->format();
        const int level = qBound(0, format.indent() + step, 8);
        list->remove(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setIndent(0);
        QTextCursor(block).setBlockFormat(blockFormat);
        // Outdenting an item from level 1 ends here and leaves an ordinary paragraph.
        if (level == 0) {
            return;
        }
        format.setIndent(level);
        // Join the nearest list above at that level and kind, so siblings stay one list.
        for (QTextBlock above = block.previous(); above.isValid(); above = above.previous()) {
            QTextList *candidate = above.textList();
            // A paragraph outside any list or a shallower item ends the search, so the block never
            // joins a list across its parent. Deeper items are passed over: below items of levels
            // 1, 2 and 3, a block moved to level 2 skips the third and joins the second.
            if (!candidate || candidate->format().indent() < level) {
                break;
            }
            if (candidate->format().indent() == level && candidate->format().style() == format.style()) {
                candidate->add(block);
                return;
            }
        }
        // Blocks are handled from top to bottom, so the next selected block can find this new list
        // and join it.
        QTextCursor(block).createList(format);
    });
}

// Fills the field with the link at the cursor, or with nothing if there is none, and clears the
// error of an earlier attempt.
void DesktopRichTextEditor::showLinkRow()
{
    m_linkInput->setText(m_area->currentCharFormat().stringProperty(Href));
    m_linkError->clear();
    m_linkRow->show();
    m_linkInput->editor()->setFocus(Qt::OtherFocusReason);
}

// Applies the typed address to the selection. The state is tested again because the row may still
// be open after the editor has been disabled.
void DesktopRichTextEditor::applyLink()
{
    if (!m_enabled || m_sourceMode) {
        return;
    }
    const QString href = m_linkInput->text().trimmed();
    // A rejected address leaves the row open with the typed text, so that it can be corrected. An
    // empty one passes because it means removing the link.
    if (!href.isEmpty() && !isAllowedLink(href)) {
        m_linkError->setText(QStringLiteral("链接须以 http://、https:// 或 mailto: 开头"));
        return;
    }
    QTextCursor cursor = m_area->textCursor();
    if (href.isEmpty()) {
        setCharProperty(Href, QVariant());
    } else if (!cursor.hasSelection()) {
        // There is no text to carry the link, so the address itself is inserted as linked text in
        // the format current at the cursor.
        QTextCharFormat format = m_area->currentCharFormat();
        format.setProperty(Href, href);
        refreshCharDisplay(format, headingOf(cursor.block()));
        cursor.insertText(href, format);
        // textCursor() returned a copy, so it is handed back to place the caret after the inserted
        // address.
        m_area->setTextCursor(cursor);
    } else {
        setCharProperty(Href, href);
    }
    m_linkRow->hide();
    m_area->setFocus(Qt::OtherFocusReason);
}
