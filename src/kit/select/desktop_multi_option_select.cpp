#include "kit/select/desktop_multi_option_select.h"

#include "kit/desktop_button.h"
#include "kit/desktop_flow_layout.h"
#include "kit/desktop_palette.h"
#include "kit/desktop_select_filter.h"
#include "kit/desktop_select_menu.h"
#include "kit/desktop_text_input.h"
#include "kit/desktop_theme_fonts.h"
#include "kit/select/desktop_option_list.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int chipHeight = 22;
constexpr int chipPadding = 6;
constexpr int removeSize = 16;
} // namespace

DesktopSelectChip::DesktopSelectChip(const QString &label, const QString &toolTip,
                                     std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("desktop-select-chip"));
    setFont(DesktopThemeFonts::font(12));
    setToolTip(toolTip.toHtmlEscaped());
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (onRemove) {
        m_remove = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("移除") + label, removeSize,
                                         12, this);
        m_remove->setObjectName(QStringLiteral("desktop-select-chip-remove"));
        m_remove->setFocusPolicy(Qt::NoFocus);
        m_remove->setColor(DesktopPalette::secondaryText);
        m_remove->setOnPressed(std::move(onRemove));
    }
}

QSize DesktopSelectChip::sizeHint() const
{
    const int text = QFontMetrics(font()).horizontalAdvance(m_label);
    return QSize(chipPadding * 2 + text + (m_remove ? removeSize + 2 : 0), chipHeight);
}

QSize DesktopSelectChip::minimumSizeHint() const
{
    return QSize(chipPadding * 2 + 12 + (m_remove ? removeSize + 2 : 0), chipHeight);
}

void DesktopSelectChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::tagDefaultFill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    const int trailing = m_remove ? removeSize + 2 : 0;
    if (m_remove) {
        m_remove->move(width() - chipPadding / 2 - removeSize, (height() - removeSize) / 2);
    }
    const QRect text(chipPadding, 0, qMax(0, width() - chipPadding * 2 - trailing), height());
    painter.setPen(DesktopPalette::tagDefaultText);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(m_label, Qt::ElideRight, text.width()));
}

DesktopMultiOptionSelectView::DesktopMultiOptionSelectView(QWidget *parent)
    : QWidget(parent)
    , m_input(new DesktopSelectInput(QStringLiteral("请选择")))
    , m_menu(new DesktopSelectMenu(this))
    , m_chipBox(nullptr)
    , m_chipFlow(nullptr)
{
    setObjectName(QStringLiteral("desktop-multi-option-select"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_menu->setTrigger(m_input);
    m_menu->setFocusFirstItemOnOpen(true);
    m_input->setOnTap([this] { activate(); });
    m_input->installEventFilter(this);
    rebuildMenu();
    refreshInput();
}

void DesktopMultiOptionSelectView::setOptionStates(const QList<Option> &options)
{
    m_options = options;
    refreshRows();
}

void DesktopMultiOptionSelectView::setChosenStates(const QList<Chosen> &chosen)
{
    m_chosen = chosen;
    refreshInput();
}

void DesktopMultiOptionSelectView::setHint(const QString &hint)
{
    m_input->setPlaceholder(hint);
}

void DesktopMultiOptionSelectView::setSelectEnabled(bool enabled)
{
    m_enabled = enabled;
    m_input->setChoiceEnabled(enabled);
    m_menu->setMenuEnabled(enabled);
    refreshRows();
    refreshInput();
}

void DesktopMultiOptionSelectView::setSearchable(bool searchable)
{
    if (m_searchable != searchable) {
        m_searchable = searchable;
        rebuildMenu();
    }
}

void DesktopMultiOptionSelectView::setMaxTags(std::optional<int> maxTags)
{
    m_maxTags = maxTags;
    refreshInput();
}

void DesktopMultiOptionSelectView::setRemoteSearch(bool remote, bool searchEnabled)
{
    const bool rebuild = remote != m_remote;
    m_remote = remote;
    m_searchEnabled = searchEnabled;
    if (rebuild) {
        rebuildMenu();
    } else if (m_searchButton) {
        m_searchButton->setActive(m_searchEnabled);
    }
    refreshRows();
}

void DesktopMultiOptionSelectView::setSearchFieldKey(const QString &key)
{
    m_searchKey = key;
    if (m_searchBox) {
        m_searchBox->setObjectName(key);
    }
}

void DesktopMultiOptionSelectView::setExtraItems(QList<ExtraItem> items)
{
    m_extraItems = std::move(items);
    rebuildMenu();
}

void DesktopMultiOptionSelectView::setOnToggle(std::function<void(int, bool)> action)
{
    m_onToggle = std::move(action);
}

void DesktopMultiOptionSelectView::setOnRemoveChosen(std::function<void(int)> action)
{
    m_onRemove = std::move(action);
}

void DesktopMultiOptionSelectView::setOnClearAction(std::function<void()> action)
{
    m_onClear = std::move(action);
    refreshInput();
}

void DesktopMultiOptionSelectView::setOnSearchText(std::function<void(const QString &)> action)
{
    m_onSearch = std::move(action);
}

QList<DesktopSelectChip *> DesktopMultiOptionSelectView::chips() const
{
    return m_chipBox ? m_chipBox->findChildren<DesktopSelectChip *>(QString(), Qt::FindDirectChildrenOnly)
                     : QList<DesktopSelectChip *>();
}

QString DesktopMultiOptionSelectView::joinedLabels() const
{
    QStringList labels;
    for (const Chosen &chosen : m_chosen) {
        labels.append(chosen.label);
    }
    return labels.join(QStringLiteral("、"));
}

QList<int> DesktopMultiOptionSelectView::shownIndexes() const
{
    const QString needle = m_filterText.trimmed().toLower();
    QList<int> shown;
    for (int index = 0; index < m_options.size(); ++index) {
        if (m_remote || needle.isEmpty() || m_options.at(index).label.toLower().contains(needle)) {
            shown.append(index);
        }
    }
    return shown;
}

void DesktopMultiOptionSelectView::activate()
{
    if (m_menu->isOpen()) {
        m_menu->close();
        return;
    }
    if (!m_remote) {
        m_filterText.clear();
        if (m_searchBox) {
            m_searchBox->setText(QString());
        }
        refreshRows();
    }
    m_menu->open();
}

void DesktopMultiOptionSelectView::runSearch()
{
    if (m_remote && m_searchEnabled && m_enabled && m_onSearch && m_searchBox) {
        m_onSearch(m_searchBox->text());
    }
}

void DesktopMultiOptionSelectView::rebuildMenu()
{
    QList<QWidget *> items;
    m_searchBox = nullptr;
    m_searchButton = nullptr;
    if (m_searchable) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("desktop-multi-option-search-row"));
        row->setFixedWidth(320);
        row->setFocusPolicy(Qt::NoFocus);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        rowLayout->setSpacing(6);
        m_searchBox = new DesktopTextInput(1, row);
        m_searchBox->setObjectName(m_searchKey.isEmpty() ? QStringLiteral("desktop-multi-option-search")
                                                         : m_searchKey);
        m_searchBox->setHint(QStringLiteral("输入关键词筛选"));
        m_searchBox->setMarksChanged(false);
        rowLayout->addWidget(m_searchBox, 1);
        if (m_filterText.size() > 0) {
            m_searchBox->setText(m_filterText);
        }
        connect(m_searchBox, &DesktopTextInput::textEdited, this, [this](const QString &text) {
            m_filterText = text;
            refreshRows();
        });
        connect(m_searchBox, &DesktopTextInput::submitted, this, [this] { runSearch(); });
        if (m_remote) {
            m_searchButton =
                new DesktopIconButton(QStringLiteral("search"), QStringLiteral("搜索"), 32, 16, row);
            m_searchButton->setObjectName(QStringLiteral("desktop-multi-option-search-button"));
            m_searchButton->setOnPressed([this] { runSearch(); });
            m_searchButton->setActive(m_searchEnabled);
            rowLayout->addWidget(m_searchButton);
        }
        // The row itself is not an entry: focus goes to its text box.
        row->setFocusProxy(m_searchBox->editor());
        row->setFocusPolicy(Qt::StrongFocus);
        items.append(row);
    }
    m_list = new DesktopOptionListView;
    m_list->setObjectName(QStringLiteral("desktop-multi-option-list"));
    connect(m_list, &DesktopOptionListView::picked, this, [this](int row) {
        const QList<int> shown = shownIndexes();
        if (!m_enabled || row < 0 || row >= int(shown.size())) {
            return;
        }
        const int index = shown.at(row);
        const Option &option = m_options.at(index);
        if (option.locked || !m_onToggle) {
            return;
        }
        m_onToggle(index, !option.checked);
    });
    items.append(m_list);
    for (const ExtraItem &extra : std::as_const(m_extraItems)) {
        if (QWidget *item = extra ? extra() : nullptr) {
            items.append(item);
        }
    }
    m_menu->setItems(items);
    refreshRows();
}

void DesktopMultiOptionSelectView::refreshRows()
{
    if (!m_list) {
        return;
    }
    QList<DesktopOptionRow> rows;
    for (int index : shownIndexes()) {
        const Option &option = m_options.at(index);
        rows.append(DesktopOptionRow{option.label, false, m_enabled && !option.locked, option.checked});
    }
    const bool empty = rows.isEmpty();
    if (empty) {
        rows.append(desktopEmptyOptionRow());
    }
    m_list->setRows(std::move(rows));
    m_list->setFocusPolicy(empty ? Qt::NoFocus : Qt::StrongFocus);
}

void DesktopMultiOptionSelectView::refreshInput()
{
    const QString joined = joinedLabels();
    m_input->setValue(joined);
    bool anyRemovable = false;
    for (const Chosen &chosen : std::as_const(m_chosen)) {
        anyRemovable = anyRemovable || !chosen.locked;
    }
    if (anyRemovable && m_onClear) {
        m_input->setOnClear([this] {
            if (m_onClear) {
                m_onClear();
            }
        });
    } else {
        m_input->setOnClear(nullptr);
    }
    rebuildChips();
}

void DesktopMultiOptionSelectView::rebuildChips()
{
    if (m_chosen.isEmpty()) {
        m_input->setContent(nullptr);
        m_chipBox = nullptr;
        m_chipFlow = nullptr;
        fitInputHeight();
        return;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-multi-option-tags"));
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *flow = new DesktopFlowLayout(box, 6, 4);
    flow->setContentsMargins(0, 5, 0, 5);
    const int shown = m_maxTags ? qMin(*m_maxTags, int(m_chosen.size())) : int(m_chosen.size());
    for (int index = 0; index < shown; ++index) {
        const Chosen &chosen = m_chosen.at(index);
        std::function<void()> remove;
        if (m_enabled && !chosen.locked) {
            QPointer<DesktopMultiOptionSelectView> guard(this);
            remove = [guard, index] {
                if (guard && guard->m_enabled && guard->m_onRemove) {
                    guard->m_onRemove(index);
                }
            };
        }
        flow->addWidget(new DesktopSelectChip(chosen.label, chosen.label, remove, box));
    }
    if (shown < m_chosen.size()) {
        flow->addWidget(new DesktopSelectChip(QStringLiteral("+%1").arg(m_chosen.size() - shown),
                                              joinedLabels(), nullptr, box));
    }
    m_chipBox = box;
    m_chipFlow = flow;
    m_input->setContent(box);
    fitInputHeight();
}

void DesktopMultiOptionSelectView::fitInputHeight()
{
    int height = 32;
    if (m_chipFlow && m_chipBox) {
        const int width = qMax(60, m_input->width() - 11 - 28);
        height = qMax(32, m_chipFlow->heightForWidth(width));
    }
    if (m_input->height() != height || m_input->minimumHeight() != height) {
        m_input->setFixedHeight(height);
    }
}

bool DesktopMultiOptionSelectView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::Resize) {
        fitInputHeight();
    }
    return QWidget::eventFilter(watched, event);
}
