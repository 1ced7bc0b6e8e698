#pragma once

#include "features/system_config/directory/pages/desktop_system_directory_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;

// What the shell gives the dictionary page on every build.
struct DesktopSystemDictionaryPageInputs
{
    QPointer<DesktopSystemDirectoryController> types;
    QPointer<DesktopSystemDirectoryController> data;
    // The shell's check bound to the dictionary types (both kinds share one feature).
    std::function<bool(SystemDirectoryAction action)> can;
    QString signature;
    std::function<void(bool busy)> onBusyChanged;
    DesktopSaveLocationChooser saveLocation;
};

// The dictionaries as master and detail: the types on the left, the chosen type's entries on the right,
// each a directory page without a page context. The first type is chosen once the types are shown and
// chosen again by its id after every reload; another type makes the entries' panel afresh (page 1, no
// filters). While one panel is busy the other is locked and no type is chosen.
class DesktopSystemDictionaryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemDictionaryPage)

public:
    explicit DesktopSystemDictionaryPage(DesktopSystemDictionaryPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemDictionaryPage() override;

    void setInputs(DesktopSystemDictionaryPageInputs inputs);

    DesktopSystemDirectoryPage *typesPanel() const { return m_types; }
    DesktopSystemDirectoryPage *dataPanel() const { return m_data; }
    const std::optional<QString> &selectedTypeId() const { return m_selectedId; }
    const QString &selectedType() const { return m_selectedType; }
    int dataGeneration() const { return m_generation; }
    // A tap on a type (its panel ready).
    void select(const SystemDirectoryRecord &record);

private:
    DesktopSystemDirectoryPageInputs panelInputs(bool types);
    void sync();
    void busy(bool types, bool busy);
    void makeDataPanel();
    bool mayRead() const;

    DesktopSystemDictionaryPageInputs m_inputs;
    QHBoxLayout *m_row = nullptr;
    DesktopSystemDirectoryPage *m_types = nullptr;
    QPointer<DesktopSystemDirectoryPage> m_data;
    std::optional<QString> m_selectedId;
    QString m_selectedType;
    int m_generation = 0;
    bool m_typesBusy = false;
    bool m_dataBusy = false;
    bool m_closing = false;
};
