#pragma once

// The order the feature modules are made and released in within one shell, lower first: a feature
// whose objects another reads is made before it.
struct DesktopFeatureRank
{
    int creation;
    int release;
};

namespace DesktopFeatureRanks {
// The approval detail that list pages show; released first, as the inbox is.
inline constexpr DesktopFeatureRank approvals{10, 10};
// The worker console: its menu controller is the shell's worker console, which the catalog reads; its
// controllers go right after the approvals, before the payments.
inline constexpr DesktopFeatureRank workers{150, 130};
inline constexpr DesktopFeatureRank projects{160, 160};
// The payment applications, released before the cost entries and the projects.
inline constexpr DesktopFeatureRank payments{165, 140};
// The cost entries read through the projects' av adapter: made after it, released before it.
inline constexpr DesktopFeatureRank costEntries{170, 150};
// The invoice applications read through the projects' av adapter: made after it, released before it.
inline constexpr DesktopFeatureRank invoices{175, 145};
// The project settlements read through the projects' av adapter: made after it, released before it.
inline constexpr DesktopFeatureRank settlements{172, 151};
// The invoice base data: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank invoiceBase{177, 146};
// The material standards and suppliers: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank materials{178, 144};
// The stock and the ledger: made after the projects; the material issues refresh them.
inline constexpr DesktopFeatureRank inventory{176, 143};
// The offset dashboard of the av domain: its page reads the approvals feature's approval detail, which
// it holds only weakly.
inline constexpr DesktopFeatureRank avOffset{179, 149};
// The material issue applications: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank materialIssues{183, 148};
// The labour reports: their form controller serves the labour list; nothing of theirs is read by
// another feature.
inline constexpr DesktopFeatureRank labor{184, 141};
// The expense applications and reimbursements read through the projects' av adapter: made after it,
// released before it.
inline constexpr DesktopFeatureRank expenses{189, 136};
// The finance reports read through the av adapters the expenses and the projects hold: made after
// them, released before them.
inline constexpr DesktopFeatureRank financeReports{191, 135};
// The users and roles administration: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank accessControl{181, 147};
// The system configuration (parameters, the directory, menus, tools): nothing of theirs is read by
// another feature.
inline constexpr DesktopFeatureRank systemConfig{186, 139};
// The warning rules: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank warningRules{185, 142};
// The workflow administration: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank workflowAdmin{187, 138};
// The payables and receivables: nothing of theirs is read by another feature.
inline constexpr DesktopFeatureRank payables{188, 137};
// The project calendar of the home page, released after the other features but before the messages.
inline constexpr DesktopFeatureRank dashboards{180, 800};
// The message poll and counter, made after the calendar and released last, after every feature.
inline constexpr DesktopFeatureRank messages{190, 900};
} // namespace DesktopFeatureRanks
