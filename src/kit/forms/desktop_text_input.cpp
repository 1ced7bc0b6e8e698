/*
 * Wraps a line edit or a plain text edit in one painted frame and gives both the same rules for
 * limits, filters and reporting. A line edit enforces these itself through its maximum length and
 * a validator, while the text area is checked after each change and put back or cut when it breaks
 * them. Accepted user edits from both meet in userEdited, which marks and then emits.
 * m_programmatic tells the program's changes from the user's, so code that writes to the text area
 * must raise it around the write.
 */
#include "kit/forms/desktop_text_input.h"

#include "kit/forms/desktop_form_field.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolTip>

namespace {

// Turns the accept function into a line edit validator. It answers Acceptable or Invalid and never
// Intermediate, so a half-typed text is refused too: a filter for negative numbers has to accept a
// lone "-" or the sign cannot be typed.
class FilterValidator final : public QValidator
{
public:
    FilterValidator(std::function<bool(const QString &)> accepts,
                    std::function<QString(const QString &)> refusal, DesktopTextInput *input, QObject *parent)
        : QValidator(parent)
        , m_accepts(std::move(accepts))
        , m_refusal(std::move(refusal))
        , m_input(input)
    {}

    State validate(QString &input, int &) const override
    {
        if (m_accepts(input)) {
            return Acceptable;
        }
        if (m_refusal && m_input) {
            m_input->tellRefused(m_refusal(input));
        }
        return Invalid;
    }

private:
    std::function<bool(const QString &)> m_accepts;
    std::function<QString(const QString &)> m_refusal;
    QPointer<DesktopTextInput> m_input;
};

// Clears the editor's own background so that the rounded fill painted by the box shows through.
void transparentBase(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

} // namespace

DesktopTextInput::DesktopTextInput(int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_maxLines(qMax(1, maxLines))
    , m_layout(new QHBoxLayout(this))
    , m_minHeight(m_maxLines > 1 ? 52 : 32)
{
    setObjectName(QStringLiteral("desktop-text-input"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setProperty("desktopFormBlock", m_maxLines > 1);
    setCursor(Qt::IBeamCursor);
    m_layout->setContentsMargins(11, m_maxLines > 1 ? 4 : 0, 11, m_maxLines > 1 ? 4 : 0);
    m_layout->setSpacing(6);
    const QFont font = DesktopThemeFonts::font(14);
    if (m_maxLines == 1) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setFont(font);
        m_line->setTextMargins(0, 0, 0, 0);
        transparentBase(m_line);
        m_line->installEventFilter(this);
        connect(m_line, &QLineEdit::textEdited, this, &DesktopTextInput::userEdited);
        connect(m_line, &QLineEdit::returnPressed, this, [this] { emit submitted(m_line->text()); });
        m_layout->addWidget(m_line, 1);
    } else {
        m_plain = new QPlainTextEdit(this);
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->setFont(font);
        m_plain->setTabChangesFocus(true);
        m_plain->document()->setDocumentMargin(2);
        transparentBase(m_plain);
        transparentBase(m_plain->viewport());
        m_plain->installEventFilter(this);
        const QFontMetrics metrics(font);
        m_plain->setFixedHeight(metrics.lineSpacing() * m_maxLines + 8);
        // textChanged comes after the document has changed and for the program's writes as well,
        // so a refused edit is undone by writing back the last accepted text kept in
        // m_plainLastText.
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            if (m_programmatic) {
                m_plainLastText = m_plain->toPlainText();
                return;
            }
            // A copy is needed because the cut below re-enters this handler, which then overwrites
            // m_plainLastText.
            const QString before = m_plainLastText;
            QString current = m_plain->toPlainText();
            bool tooLong = m_maxLength >= 0 && current.size() > m_maxLength;
            // The cut comes before the filter, which therefore judges the shortened text. With a
            // limit of 5, pasting "defg" after "abc" gives "abcdefg", cut to "abcde"; that differs
            // from "abc" and is reported. Typing "f" after "abcde" is cut back to the same text
            // and reports nothing.
            if (tooLong && m_cutsAtMaxLength) {
                current.truncate(m_maxLength);
                // Never half a character: a lone high surrogate at the cut goes too.
                if (!current.isEmpty() && current.back().isHighSurrogate()) {
                    current.chop(1);
                }
                m_programmatic = true;
                m_plain->setPlainText(current);
                m_plain->moveCursor(QTextCursor::End);
                m_programmatic = false;
                tooLong = false;
            }
            if (tooLong || (m_filter && !m_filter(current))) {
                // Told before the old text is restored, since tellRefused stays silent while
                // m_programmatic is set. An edit refused for its length gives no message.
                if (!tooLong && m_refusal) {
                    tellRefused(m_refusal(current));
                }
                m_programmatic = true;
                m_plain->setPlainText(before);
                m_plain->moveCursor(QTextCursor::End);
                m_programmatic = false;
                return;
            }
            // Equal texts mean that nothing was really edited, as after a cut at a full field or a
            // change of formatting alone.
            if (current != before) {
                m_plainLastText = current;
                userEdited(current);
            }
        });
        m_layout->addWidget(m_plain, 1, Qt::AlignTop);
    }
    // Focus given to the box goes to the inner editor, so callers need not know which kind it
    // holds.
    setFocusProxy(editor());
    refreshColors();
}

QString DesktopTextInput::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void DesktopTextInput::setText(const QString &text)
{
    // In a text area the flag makes the handler store the new text without checking or reporting
    // it. In a line edit it keeps a validator's refusal from being told.
    m_programmatic = true;
    if (m_line) {
        m_line->setText(text);
    } else {
        m_plain->setPlainText(text);
    }
    m_programmatic = false;
}

void DesktopTextInput::setHint(const QString &hint)
{
    if (m_line) {
        m_line->setPlaceholderText(hint);
    } else {
        m_plain->setPlaceholderText(hint);
    }
}

void DesktopTextInput::setMarksChanged(bool marks)
{
    m_marksChanged = marks;
}

void DesktopTextInput::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_line) {
        m_line->setReadOnly(readOnly);
    } else {
        m_plain->setReadOnly(readOnly);
    }
    refreshColors();
    update();
}

void DesktopTextInput::setObscure(bool obscure)
{
    // Only a line edit can hide its text; a text area ignores the call.
    if (m_line) {
        m_line->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void DesktopTextInput::setTextAlignment(Qt::Alignment alignment)
{
    if (m_line) {
        m_line->setAlignment(alignment);
    }
}

void DesktopTextInput::setMinimumBoxHeight(int height)
{
    m_minHeight = height;
    updateGeometry();
}

void DesktopTextInput::setMaxLength(int length)
{
    m_maxLength = length;
    if (m_line) {
        // A negative length means no limit, for which the line edit gets its default of 32767. A
        // text area reads m_maxLength at its next change, so text already in it is not cut here.
        m_line->setMaxLength(length < 0 ? 32767 : length);
    }
}

void DesktopTextInput::setCutsAtMaxLength(bool cuts)
{
    m_cutsAtMaxLength = cuts;
}

void DesktopTextInput::setInputFilter(std::function<bool(const QString &)> accepts,
                                      std::function<QString(const QString &)> refusal)
{
    // The copies serve the text area's handler and must be taken before the functions are moved
    // into the validator. An empty filter removes the validator.
    m_filter = accepts;
    m_refusal = refusal;
    if (m_line) {
        m_line->setValidator(
            accepts ? new FilterValidator(std::move(accepts), std::move(refusal), this, m_line) : nullptr);
    }
}

void DesktopTextInput::tellRefused(const QString &text)
{
    // Only the user's own edits: a text the program sets is not the user's to be told about.
    if (text.isEmpty() || m_programmatic || !editorHasFocus()) {
        return;
    }
    // A tip covers nothing the user is about to press and moves no control.
    QToolTip::showText(editor()->mapToGlobal(QPoint(0, editor()->height())), text, editor());
    emit inputRefused(text);
}

void DesktopTextInput::setPrefixIcon(const QString &name)
{
    // The icon view is created once and put at index 0, ahead of the editor; later calls only
    // change its icon.
    if (!m_prefix) {
        m_prefix = new DesktopIconView(name, 16, DesktopPalette::secondaryText, this);
        m_prefix->setObjectName(QStringLiteral("desktop-text-input-prefix"));
        m_layout->insertWidget(0, m_prefix, 0, Qt::AlignVCenter);
    }
    m_prefix->setIconName(name);
}

void DesktopTextInput::setTrailing(QWidget *trailing)
{
    // The box owns its trailing widget: the earlier one is deleted before the new one is added,
    // and null just removes it.
    delete m_trailing;
    m_trailing = trailing;
    if (trailing) {
        m_layout->addWidget(trailing, 0, m_maxLines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    }
}

void DesktopTextInput::setFieldKey(const QString &key)
{
    editor()->setObjectName(key);
}

QWidget *DesktopTextInput::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

bool DesktopTextInput::editorHasFocus() const
{
    return editor()->hasFocus();
}

// The first matching state wins: disabled, invalid, focused, then hovered. An invalid field keeps
// the error colour while it has the focus, and a read-only one does not react to hovering.
QColor DesktopTextInput::currentBorderColor() const
{
    if (!isEnabled()) {
        return DesktopPalette::disabledBorder;
    }
    if (DesktopFieldFeedback::invalidOf(this)) {
        return DesktopPalette::error;
    }
    if (editorHasFocus()) {
        return DesktopPalette::accent;
    }
    if (m_hovered) {
        return m_readOnly ? DesktopPalette::border : DesktopPalette::placeholder;
    }
    return DesktopPalette::border;
}

QColor DesktopTextInput::currentFillColor() const
{
    return !isEnabled() || m_readOnly ? DesktopPalette::disabledFill : DesktopPalette::white;
}

QSize DesktopTextInput::sizeHint() const
{
    // The editor's fixed height plus the layout's margins of 4 above and below. With a line
    // spacing of 20 and 3 lines the editor is 68 high and the box 76.
    const int inner = m_plain ? m_plain->maximumHeight() + 8 : 32;
    return QSize(160, qMax(m_minHeight, inner));
}

QSize DesktopTextInput::minimumSizeHint() const
{
    return QSize(60, m_maxLines > 1 ? qMax(m_minHeight, m_plain->height() + 8) : m_minHeight);
}

void DesktopTextInput::userEdited(const QString &text)
{
    // Marking first means that slots of textEdited run with the tab already marked.
    if (m_marksChanged) {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    emit textEdited(text);
}

void DesktopTextInput::refreshColors()
{
    const bool enabled = isEnabled();
    const QColor hint = !enabled
                            ? DesktopPalette::disabledText
                            : (m_maxLines > 1 ? DesktopPalette::multiLineHint : DesktopPalette::placeholder);
    QWidget *inner = editor();
    QPalette palette = inner->palette();
    // Setting a role without a group writes it for all groups, so the disabled colours have to
    // follow.
    palette.setColor(QPalette::Text, DesktopPalette::regularText);
    palette.setColor(QPalette::Disabled, QPalette::Text, DesktopPalette::disabledText);
    palette.setColor(QPalette::PlaceholderText, hint);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, DesktopPalette::disabledText);
    inner->setPalette(palette);
}

void DesktopTextInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentBorderColor(), 1));
    painter.setBrush(currentFillColor());
    // The half-pixel inset centres the 1 wide border on whole pixels, so it is not clipped at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void DesktopTextInput::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled()) {
        // Presses on the frame, the margins or the prefix icon land here and put the cursor in the
        // editor.
        editor()->setFocus(Qt::MouseFocusReason);
    }
    QWidget::mousePressEvent(event);
}

void DesktopTextInput::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DesktopTextInput::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void DesktopTextInput::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        refreshColors();
        update();
    }
    QWidget::changeEvent(event);
}

bool DesktopTextInput::eventFilter(QObject *watched, QEvent *event)
{
    // The border colour depends on the editor's focus, but those events go to the editor and not
    // to the box. The filter only watches, and passes them on.
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}
