#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class DesktopMaterialStandardController;
class DesktopShellState;
class DesktopSupplierController;
class DesktopWorkspaceContextController;
struct DesktopBaseDataAccess;
struct DesktopMaterialStandardPageInputs;
struct DesktopSupplierPageInputs;

// The material standards and suppliers of one shell, each controller with its page context, kept
// while their tabs close and open again. The pages read the factory routes in either domain and never
// mark their tab.
class DesktopMaterialsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialsShellFeature)

public:
    static inline const QString materialStandardCode = QStringLiteral("base_material_standard");
    static inline const QString supplierCode = QStringLiteral("base_supplier");

    explicit DesktopMaterialsShellFeature(DesktopShellState &state);

    // Registers the module and the two destination pages.
    static void registerModule();

    DesktopMaterialStandardController *materialStandards() const { return m_materialStandards; }
    DesktopWorkspaceContextController *materialStandardContext() const { return m_materialStandardContext; }
    DesktopSupplierController *suppliers() const { return m_suppliers; }
    DesktopWorkspaceContextController *supplierContext() const { return m_supplierContext; }

    // What each page is given: the rights as they are now, with their live checks.
    DesktopMaterialStandardPageInputs materialStandardPageInputs() const;
    DesktopSupplierPageInputs supplierPageInputs() const;

private:
    DesktopMaterialStandardController *m_materialStandards = nullptr;
    DesktopWorkspaceContextController *m_materialStandardContext = nullptr;
    DesktopSupplierController *m_suppliers = nullptr;
    DesktopWorkspaceContextController *m_supplierContext = nullptr;
};
