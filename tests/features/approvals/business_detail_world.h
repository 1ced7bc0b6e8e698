/*
 * Builds expected business detail presentations, looks up parts of actual ones, and runs the code
 * under test against a local HTTP service. A test seeds the world with a workflow and
 * dictionaries, takes the API and the dictionary reader from it, and compares the resulting
 * presentation piece by piece or as text. The reader goes through the world's cache to the client
 * and on to the service, whose request log then backs the read counts. The API, the reader and the
 * cache lean on the fixture's client, so they are usable only while the world lives.
 */
#pragma once

// What the business detail tests share: presentation builders and finders, dictionary items as the
// service sends them, and a signed-in client over the workflow routes' business records.

#include "core/dict/dict_cache.h"
#include "core/errors.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace BusinessDetailWorldSupport {

using ordered_json = nlohmann::ordered_json;

// The two keys are the row shape that both the seeded tenant dictionaries and DictItem::fromJson
// take, so one map can serve the service and the expected values alike.
inline ordered_json dictEntry(const char *label, const char *value)
{
    return ordered_json{{"dictLabel", label}, {"dictValue", value}};
}

// The items of one dictionary type among the given dictionaries, as the cache would hand them out.
inline QList<DictItem> itemsOf(const std::map<std::string, ordered_json> &dictionaries,
                               const std::string &type)
{
    QList<DictItem> items;
    // Looked up with find because the map is const; an unknown type gives an empty list rather
    // than a failure.
    const auto found = dictionaries.find(type);
    if (found != dictionaries.end()) {
        for (const ordered_json &entry : found->second) {
            items.append(DictItem::fromJson(entry));
        }
    }
    return items;
}

// The result is filled by position, so the order here must follow the member order of
// BusinessDetailFieldPresentation. Labels and values are read as UTF-8, which lets tests pass
// Chinese literals directly.
inline BusinessDetailFieldPresentation field(const char *label, const char *value,
                                             BusinessDetailValueKind kind = BusinessDetailValueKind::plain,
                                             BusinessDetailTone tone = BusinessDetailTone::normal,
                                             bool fullWidth = false)
{
    return {QString::fromUtf8(label), QString::fromUtf8(value), kind, tone, fullWidth};
}

inline BusinessDetailFieldPresentation amountField(const char *label, const char *value)
{
    return field(label, value, BusinessDetailValueKind::amount);
}

// The tone has no default here, unlike in field(), so a test has to state which one it expects.
inline BusinessDetailFieldPresentation statusField(const char *label, const char *value,
                                                   BusinessDetailTone tone)
{
    return field(label, value, BusinessDetailValueKind::status, tone);
}

// Searches sections in order and returns a copy of the first field with exactly this label. A
// label repeated in a later section is therefore not reached; use findSection first to look in a
// particular one. Metadata and table cells are not searched.
inline std::optional<BusinessDetailFieldPresentation>
findField(const BusinessDetailPresentation &presentation, const QString &label)
{
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        for (const BusinessDetailFieldPresentation &entry : section.fields) {
            if (entry.label == label) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

inline std::optional<BusinessDetailSectionPresentation>
findSection(const BusinessDetailPresentation &presentation, const QString &title)
{
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        if (section.title == title) {
            return section;
        }
    }
    return std::nullopt;
}

// Keeps order and duplicates, so comparing the list also checks how the sections are arranged.
inline QStringList sectionTitles(const BusinessDetailPresentation &presentation)
{
    QStringList titles;
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        titles.append(section.title);
    }
    return titles;
}

inline QStringList fieldLabels(const BusinessDetailSectionPresentation &section)
{
    QStringList labels;
    for (const BusinessDetailFieldPresentation &entry : section.fields) {
        labels.append(entry.label);
    }
    return labels;
}

// Widths are left out here; presentationText shows them.
inline QStringList columnLabels(const BusinessDetailTablePresentation &table)
{
    QStringList labels;
    for (const BusinessDetailTableColumnPresentation &column : table.columns) {
        labels.append(column.label);
    }
    return labels;
}

inline QStringList attachmentIds(const BusinessDetailPresentation &presentation)
{
    QStringList ids;
    for (const BusinessDetailAttachmentPresentation &attachment : presentation.attachments) {
        ids.append(attachment.id);
    }
    return ids;
}

// Same order as attachmentIds, so equal positions in the two lists describe the same attachment.
inline QStringList attachmentNames(const BusinessDetailPresentation &presentation)
{
    QStringList names;
    for (const BusinessDetailAttachmentPresentation &attachment : presentation.attachments) {
        names.append(attachment.name);
    }
    return names;
}

// A stored file as "/resource/oss/listByIds/" sends it.
inline ordered_json ossFile(const char *id, const char *name, const char *suffix)
{
    // The suffix must bring its own dot: id "7" with suffix ".pdf" gives the file name
    // "stored-7.pdf" and a url ending in "7.pdf". The original name is sent as given, with nothing
    // appended.
    return ordered_json{{"ossId", id},
                        {"originalName", name},
                        {"fileName", std::string("stored-") + id + suffix},
                        {"url", std::string("https://files.example.test/") + id + suffix},
                        {"fileSuffix", suffix}};
}

// Rethrows the stored exception to get its type back, so the pointer must not be null. Any other
// exception comes back as marked text, which makes a comparison with an expected message fail
// while still showing what was thrown.
inline QString apiMessageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("<not an ApiException: %1>").arg(failureMessage(failure));
    }
}

// A signed-in client over the workflow routes (their business records and stored files) and the
// tenant's dictionaries, with a dictionary cache of its own.
struct BusinessDetailWorld
{
    BusinessDetailWorld(WorkflowSeed workflow, std::map<std::string, ordered_json> dictionaries,
                        bool av = false)
        : fixture(LocalService::Protocol::Http)
    {
        TenantSeed tenant;
        tenant.dictionaries = std::move(dictionaries);
        installTenantRoutes(fixture.service, tenant);
        installWorkflowRoutes(fixture.service, std::move(workflow));
        // The outcome is stored, not checked, so a test should verify signedIn before relying on
        // the client.
        signedIn = fixture.signIn(QStringLiteral("access-1"),
                                  av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        ApiClient *client = fixture.client.get();
        // The cache's loader holds a plain pointer to the fixture's client and does not keep it
        // alive.
        cache = std::make_unique<DictCache>([client](QString path) { return client->get(std::move(path)); });
    }

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }
    BusinessDetailDictionaryReader reader()
    {
        // Captures the cache's address, so the returned reader must not be called after the world
        // is gone.
        DictCache *dictionaryCache = cache.get();
        return [dictionaryCache](QString type) { return dictionaryCache->get(std::move(type)); };
    }

    std::size_t count(const std::string &path) const { return fixture.service.requestCount("GET", path); }
    // Counts GET requests that arrived at the service, over all dictionary types; a read answered
    // by the cache alone adds nothing.
    std::size_t dictionaryReads() const { return count("/system/dict/data/type/*"); }
    std::size_t dictionaryReads(const std::string &type) const
    {
        return count("/system/dict/data/type/" + type);
    }
    std::size_t attachmentReads() const { return count("/resource/oss/listByIds/*"); }
    // The requested ids are part of the path, so this shows which files were asked for and not
    // just how often.
    std::vector<std::string> attachmentPaths() const
    {
        std::vector<std::string> paths;
        for (const auto &request : fixture.service.requests("GET", "/resource/oss/listByIds/*")) {
            paths.push_back(request.path);
        }
        return paths;
    }

    // Declared before the cache so that it is destroyed after it, since the cache's loader points
    // into it.
    ApiFixture fixture;
    std::unique_ptr<DictCache> cache;
    bool signedIn = false;
};

// The whole presentation as lines of text, so that a comparison failure shows what differs.
inline QString presentationText(const BusinessDetailPresentation &presentation)
{
    QStringList lines;
    lines << QStringLiteral("title: ") + presentation.title
          << QStringLiteral("subtitle: ") + presentation.subtitle;
    lines << QStringLiteral("status: ") + presentation.statusLabel.value_or(QStringLiteral("<none>")) +
                 QLatin1Char(' ') +
                 (presentation.statusTone ? businessDetailToneText(*presentation.statusTone)
                                          : QStringLiteral("<none>"));
    lines << QStringLiteral("operationType: ") +
                 presentation.operationType.value_or(QStringLiteral("<none>"));
    for (const BusinessDetailMetadataPresentation &meta : presentation.metadata) {
        lines << QStringLiteral("meta: ") + meta.label + QLatin1Char('=') + meta.value;
    }
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        lines << QStringLiteral("section: ") + section.title;
        for (const BusinessDetailFieldPresentation &entry : section.fields) {
            // Kind and tone are printed beside the value, so two fields that read the same but are
            // styled differently still compare as different.
            lines << QStringLiteral("  ") + entry.label + QLatin1Char('=') + entry.value +
                         QStringLiteral(" [") + businessDetailValueKindText(entry.kind) + QLatin1Char(' ') +
                         businessDetailToneText(entry.tone) +
                         (entry.fullWidth ? QStringLiteral(" fullWidth]") : QStringLiteral("]"));
        }
    }
    for (const BusinessDetailTablePresentation &table : presentation.tables) {
        lines << QStringLiteral("table: ") + table.title;
        QStringList columns;
        for (const BusinessDetailTableColumnPresentation &column : table.columns) {
            // A column labelled "A" with width 120 prints as "A/120".
            columns << column.label + QLatin1Char('/') + QString::number(column.width);
        }
        lines << QStringLiteral("  columns: ") + columns.join(QStringLiteral(", "));
        for (const QStringList &row : table.rows) {
            lines << QStringLiteral("  row: ") + row.join(QStringLiteral(" | "));
        }
    }
    for (const BusinessDetailAttachmentPresentation &attachment : presentation.attachments) {
        lines << QStringLiteral("attachment: ") + attachment.id + QLatin1Char(' ') + attachment.name +
                     QLatin1Char(' ') + attachment.url + QLatin1Char(' ') + attachment.fileSuffix;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace BusinessDetailWorldSupport
