/*
 * Lays two directory panels side by side and lets the left one drive the right. Changes of the
 * types controller arrive in sync and taps arrive in select; a new choice gives the data
 * controller its type and replaces the data panel under a higher generation. The busy flags of
 * both panels meet in busy, which reports them upward as one and redraws the panels so that each
 * sees the other's lock.
 */
#include "features/system_config/directory/pages/desktop_system_dictionary_page.h"

#include "core/async/ignoring_failure.h"

#include <QtWidgets/QHBoxLayout>

DesktopSystemDictionaryPage::DesktopSystemDictionaryPage(DesktopSystemDictionaryPageInputs inputs,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("system-dictionary-page"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_types = new DesktopSystemDirectoryPage(panelInputs(true));
    m_row->addWidget(m_types, 1);
    makeDataPanel();
    // Connected last, because sync works on panels that must already exist.
    if (m_inputs.types) {
        connect(m_inputs.types, &ChangeNotifier::changed, this, &DesktopSystemDictionaryPage::sync);
    }
}

DesktopSystemDictionaryPage::~DesktopSystemDictionaryPage()
{
    // Set before anything else, so a change signalled during teardown neither starts a sync nor
    // reports busy to the shell.
    m_closing = true;
    if (m_inputs.types) {
        disconnect(m_inputs.types, nullptr, this, nullptr);
    }
    if (m_inputs.data) {
        m_inputs.data->suspend();
    }
}

bool DesktopSystemDictionaryPage::mayRead() const
{
    return m_inputs.can && m_inputs.can(SystemDirectoryAction::read);
}

DesktopSystemDirectoryPageInputs DesktopSystemDictionaryPage::panelInputs(bool types)
{
    // Panel callbacks hold a guarded pointer: once the page is gone they do nothing, and locked
    // answers false.
    QPointer<DesktopSystemDictionaryPage> self(this);
    DesktopSystemDirectoryPageInputs inputs;
    inputs.controller = types ? m_inputs.types : m_inputs.data;
    inputs.can = m_inputs.can;
    inputs.signature = m_inputs.signature;
    inputs.saveLocation = m_inputs.saveLocation;
    inputs.onBusyChanged = [self, types](bool busy) {
        if (self) {
            self->busy(types, busy);
        }
    };
    inputs.locked = [self, types] { return self && (types ? self->m_dataBusy : self->m_typesBusy); };
    if (types) {
        inputs.selectedId = [self] { return self ? self->m_selectedId : std::nullopt; };
        inputs.onSelect = [self](const SystemDirectoryRecord &record) {
            if (self) {
                self->select(record);
            }
        };
    }
    return inputs;
}

void DesktopSystemDictionaryPage::setInputs(DesktopSystemDictionaryPageInputs inputs)
{
    // The controllers given at construction stay, whatever the new inputs carry, because the
    // signal connection and the selection belong to them.
    inputs.types = m_inputs.types;
    inputs.data = m_inputs.data;
    m_inputs = std::move(inputs);
    m_types->setInputs(panelInputs(true));
    if (m_data) {
        m_data->setInputs(panelInputs(false));
    }
}

void DesktopSystemDictionaryPage::makeDataPanel()
{
    if (m_data) {
        m_row->removeWidget(m_data);
        // Deletion waits for the event loop, so code of the old panel that is still on the stack
        // can finish.
        m_data->deleteLater();
    }
    m_data = new DesktopSystemDirectoryPage(panelInputs(false));
    m_data->setProperty("dictionaryDataKey",
                        QStringLiteral("dictionary-data-") + QString::number(m_generation));
    m_row->addWidget(m_data, 1);
}

void DesktopSystemDictionaryPage::busy(bool types, bool busy)
{
    (types ? m_typesBusy : m_dataBusy) = busy;
    if (m_inputs.onBusyChanged && !m_closing) {
        m_inputs.onBusyChanged(m_typesBusy || m_dataBusy);
    }
    // select turns away while the types panel is busy, so a change that came in meanwhile is
    // caught up here.
    if (types && !busy) {
        sync();
    }
    m_types->rebuild();
    if (m_data) {
        m_data->rebuild();
    }
}

void DesktopSystemDictionaryPage::sync()
{
    DesktopSystemDirectoryController *types = m_inputs.types;
    DesktopSystemDirectoryController *data = m_inputs.data;
    if (m_closing || !types || !data) {
        return;
    }
    if (types->isLoading() || types->error() || types->rows().isEmpty() || !mayRead()) {
        // Runs once per loss, since the cleared type makes later calls skip it. m_selectedId is
        // kept on purpose: after a reload the same record can be found again.
        if (!m_selectedType.isEmpty()) {
            m_selectedType.clear();
            ++m_generation;
            ignoringFailure(data->selectDictionary(QString()));
            makeDataPanel();
        }
    } else if (!types->isBusy()) {
        // With id "7" remembered, row 7 is chosen if it came back; otherwise the first row is.
        const SystemDirectoryRecord *chosen = m_selectedId ? types->rowWithId(*m_selectedId) : nullptr;
        select(chosen ? *chosen : types->rows().front());
    }
    m_types->rebuild();
}

void DesktopSystemDictionaryPage::select(const SystemDirectoryRecord &record)
{
    DesktopSystemDirectoryController *data = m_inputs.data;
    if (!data || data->isBusy() || m_typesBusy || m_dataBusy) {
        return;
    }
    const QString type = record.text(QStringLiteral("dictType"));
    // Both parts must match: the same id with a renamed type, or with a type cleared by a reload,
    // counts as a new choice.
    if (m_selectedId == record.id() && m_selectedType == type) {
        return;
    }
    m_selectedId = record.id();
    m_selectedType = type;
    ++m_generation;
    // The query is replaced before the new panel is built over the same controller, so the panel
    // starts from the new type.
    ignoringFailure(data->selectDictionary(type));
    makeDataPanel();
    m_types->rebuild();
}
