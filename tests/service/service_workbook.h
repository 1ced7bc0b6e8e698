#pragma once

#include "service_reply.h"

#include <string>
#include <vector>

// Workbooks the service serves itself (its exports and previews).
namespace ServiceWorkbook {

// A one-sheet workbook's bytes: the header, then one row per record, every cell a text.
std::string of(const std::vector<std::string> &headers, const std::vector<std::vector<std::string>> &rows,
               const std::string &sheet = "Sheet1");
// The bytes as the service sends a workbook.
ServiceReply reply(const std::string &bytes);

} // namespace ServiceWorkbook
