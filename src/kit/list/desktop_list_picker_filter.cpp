#include "kit/list/desktop_list_picker_filter.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_filter_status_tools.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"

#include <QtWidgets/QHBoxLayout>

DesktopListPickerFilter::DesktopListPickerFilter(Spec spec, std::function<void(const QString &value)> chosen)
    : DesktopListChoiceFilter(spec.keys)
    , m_spec(std::move(spec))
    , m_chosen(std::move(chosen))
    , m_alive(std::make_unique<QObject>())
    , m_input(new DesktopSelectInput(m_spec.placeholder))
    , m_tools(new DesktopFilterStatusTools)
{
    m_input->setObjectName(m_spec.objectName + QStringLiteral("-input"));
    m_tools->setPartNames(m_spec.objectName);
    m_tools->setOnClear(m_spec.clearTooltip, [this] {
        if (changeable()) {
            choose(QString());
        }
    });
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_input, 1);
    layout->addWidget(m_tools, 0, Qt::AlignVCenter);
    m_field =
        new DesktopFilterField(m_spec.label, row, m_spec.inputWidth + m_spec.labelWidth, m_spec.labelWidth);
    m_field->setObjectName(m_spec.objectName);
    m_input->setOnTap([this] { pick(); });
    showDraft();
}

DesktopListPickerFilter::~DesktopListPickerFilter() = default;

bool DesktopListPickerFilter::changeable() const
{
    return !m_spec.changeable || m_spec.changeable();
}

void DesktopListPickerFilter::draftChanged()
{
    showDraft();
    // The clear button comes and goes with the draft.
    m_tools->showState(m_loading, m_retryTooltip, !draft().isEmpty(), changeable());
}

void DesktopListPickerFilter::showDraft()
{
    QString shown;
    if (!draft().isEmpty()) {
        shown = m_spec.pendingLabel;
        const QList<Option> options = m_spec.options ? m_spec.options() : QList<Option>();
        for (const Option &option : options) {
            if (option.first == draft()) {
                shown = option.second;
                break;
            }
        }
    }
    if (m_input->value() != shown) {
        m_input->setValue(shown);
    }
}

void DesktopListPickerFilter::sync(bool enabled, bool loading, const std::optional<QString> &retryTooltip)
{
    m_loading = loading;
    m_retryTooltip = retryTooltip;
    m_input->setChoiceEnabled(enabled && !loading);
    m_tools->showState(loading, retryTooltip, !draft().isEmpty(), changeable());
    showDraft();
}

void DesktopListPickerFilter::choose(const QString &value)
{
    setDraft(value);
    if (m_chosen) {
        m_chosen(value);
    }
}

DesktopPickerSpec DesktopListPickerFilter::pickerSpec() const
{
    DesktopPickerSpec spec;
    spec.objectName = m_spec.objectName + QStringLiteral("-picker");
    spec.title = m_spec.pickerTitle;
    spec.width = m_spec.pickerWidth;
    spec.height = m_spec.pickerHeight;
    spec.closesOnOutsideClick = true;
    spec.cancelLabel = m_spec.closeLabel;
    spec.allLabel = m_spec.placeholder;
    spec.searchHint = m_spec.searchHint;
    const QList<Option> options = m_spec.options ? m_spec.options() : QList<Option>();
    for (const Option &option : options) {
        if (!option.first.isEmpty()) {
            spec.entries.append(DesktopPickerEntry{option.first, option.second});
        }
    }
    spec.matches = [](const DesktopPickerEntry &entry, const QString &keyword) {
        return entry.title.toLower().contains(keyword.trimmed().toLower());
    };
    spec.isLoading = m_spec.loading;
    return spec;
}

void DesktopListPickerFilter::pick()
{
    ignoringFailure(runPicker(m_alive.get(), this));
}

QCoro::Task<void> DesktopListPickerFilter::runPicker(QPointer<QObject> alive, DesktopListPickerFilter *self)
{
    QCoro::Task<std::optional<DesktopPickerChoice>> shown =
        showDesktopPickerDialog(self->m_field, self->pickerSpec());
    const std::optional<DesktopPickerChoice> choice = co_await std::move(shown);
    // Closed without a choice, the page gone, or a choice the page no longer takes (a payment runs).
    if (!alive || !choice || choice->keys.isEmpty() || !self->changeable()) {
        co_return;
    }
    self->choose(choice->keys.constFirst());
}

QWidget *DesktopListPickerFilter::widget() const
{
    return m_field;
}

QWidget *DesktopListPickerFilter::focusInput() const
{
    return m_input;
}
