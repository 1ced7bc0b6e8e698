// Feeds arbitrary bytes to the workbook check that an Excel download passes before it is saved: the
// zip reader (libzip), the workbook part's size bound and its XML. It answers yes or no, never
// throws and never reads outside the bytes.
#include "core/files/excel_workbook_probe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)excelWorkbookHasSheet(bytes);
    return 0;
}
