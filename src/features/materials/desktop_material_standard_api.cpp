/*
 * Sets up the shared record API for material standards by handing the base class the routes, the
 * texts for failed requests and malformed replies, and the field that identifies a record; the
 * requests themselves are made by the base.
 */
#include "features/materials/desktop_material_standard_api.h"

// Create and update share one path and differ in the HTTP method. recordPrefix ends in a slash
// because ids follow it directly: id 7 gives "/erp/base/material/7". Designated initializers must
// keep the order in which the base's structs declare their fields, or the code does not compile.
// The member pointer at the end lets the generic base reach the id of a DesktopMaterialStandard.
DesktopMaterialStandardApi::DesktopMaterialStandardApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/base/material/list"),
                                   .recordPrefix = QStringLiteral("/erp/base/material/"),
                                   .createPath = QStringLiteral("/erp/base/material"),
                                   .updatePath = QStringLiteral("/erp/base/material"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取物料标准列表失败"),
                                   .detailFailed = QStringLiteral("获取物料标准详情失败"),
                                   .createFailed = QStringLiteral("新增物料标准失败"),
                                   .updateFailed = QStringLiteral("修改物料标准失败"),
                                   .removeFailed = QStringLiteral("删除物料标准失败"),
                                   .removeManyFailed = QStringLiteral("批量删除物料标准失败"),
                                   .listMalformed = QStringLiteral("物料标准列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("物料标准列表行格式异常"),
                                   .detailMalformed = QStringLiteral("物料标准详情响应格式异常"),
                                   .otherRecord = QStringLiteral("物料标准详情与当前记录不一致"),
                                   .updateWithoutId = QStringLiteral("修改物料标准缺少身份"),
                               },
                               &DesktopMaterialStandard::materialId)
{}
