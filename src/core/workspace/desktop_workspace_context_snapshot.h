#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One destination's page state, kept outside the page so a rebuilt page finds it as it was left.
// Immutable; copies share their data. Two snapshots are the same only when they are the same value
// object (copies of one handle), never by comparing fields.
class DesktopWorkspaceContextSnapshot final
{
public:
    using Filters = QMap<QString, QString>;

    // The fields that copyWith replaces; a field left out keeps its value. For selectedRowId and
    // focusedElementKey, an explicit std::optional<QString>() clears the field.
    struct Changes
    {
        std::optional<Filters> filters = std::nullopt;
        std::optional<int> page = std::nullopt;
        std::optional<QString> sortColumn = std::nullopt;
        std::optional<QString> sortDirection = std::nullopt;
        std::optional<double> tableScrollOffset = std::nullopt;
        std::optional<double> detailScrollOffset = std::nullopt;
        std::optional<std::optional<QString>> selectedRowId = std::nullopt;
        std::optional<std::optional<QString>> focusedElementKey = std::nullopt;
    };

    // The shared default: empty filters, page 1, no sort, offsets 0, no selection or focus.
    DesktopWorkspaceContextSnapshot();

    const Filters &filters() const { return m_data->filters; }
    int page() const { return m_data->page; }
    const QString &sortColumn() const { return m_data->sortColumn; }
    const QString &sortDirection() const { return m_data->sortDirection; }
    double tableScrollOffset() const { return m_data->tableScrollOffset; }
    double detailScrollOffset() const { return m_data->detailScrollOffset; }
    const std::optional<QString> &selectedRowId() const { return m_data->selectedRowId; }
    const std::optional<QString> &focusedElementKey() const { return m_data->focusedElementKey; }

    DesktopWorkspaceContextSnapshot copyWith(const Changes &changes) const;
    bool isSameAs(const DesktopWorkspaceContextSnapshot &other) const { return m_data == other.m_data; }

private:
    struct Data
    {
        Filters filters;
        int page = 1;
        QString sortColumn;
        QString sortDirection;
        double tableScrollOffset = 0;
        double detailScrollOffset = 0;
        std::optional<QString> selectedRowId = std::nullopt;
        std::optional<QString> focusedElementKey = std::nullopt;
    };
    explicit DesktopWorkspaceContextSnapshot(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> m_data;
};
