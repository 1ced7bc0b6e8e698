/*
 * Builds the content of a sample attachment from its file name alone, so nothing has to be read
 * from disk for it. The lower-cased ending chooses a branch, which makes a workbook, PDF, picture
 * or line of text and pairs it with a matching content type.
 */
#include "sample_files.h"

#include "pdf_routes.h"
#include "service_workbook.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <cctype>

namespace {

// Lowers the letters of `text` but not of `suffix`, so the suffix must be given in lower case:
// "A.PDF" ends with ".pdf".
bool endsWith(const std::string &text, const std::string &suffix)
{
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t at = 0; at < suffix.size(); ++at) {
        const char got = text[text.size() - suffix.size() + at];
        if (std::tolower(static_cast<unsigned char>(got)) != suffix[at]) {
            return false;
        }
    }
    return true;
}

// A small drawing: a sky, a stage and two lights, filled pixel by pixel so that no font is needed.
QImage samplePicture()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x4c, 0x7e));
    for (int y = 130; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            image.setPixelColor(x, y, QColor(0x8a, 0x5a, 0x2c));
        }
    }
    for (const int centre : {90, 230}) {
        for (int y = 20; y < 60; ++y) {
            for (int x = centre - 20; x < centre + 20; ++x) {
                // Keeps the pixels within 20 of the centre (20 * 20 = 400), which turns the square
                // into a disc.
                if ((x - centre) * (x - centre) + (y - 40) * (y - 40) <= 400) {
                    image.setPixelColor(x, y, QColor(0xff, 0xd8, 0x4d));
                }
            }
        }
    }
    return image;
}

std::string pictureBytes(const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    samplePicture().save(&buffer, format);
    return bytes.toStdString();
}

} // namespace

SampleFile sampleFileNamed(const std::string &fileName)
{
    if (endsWith(fileName, ".xlsx")) {
        return {ServiceWorkbook::of({"名称", "数量", "金额"}, {{fileName, "1", "100.00"}}),
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"};
    }
    if (endsWith(fileName, ".pdf")) {
        return {makePdfDocument(1), "application/pdf"};
    }
    const bool jpeg = endsWith(fileName, ".jpg") || endsWith(fileName, ".jpeg");
    // Without a JPEG writer in Qt, a .jpg name falls through to the PNG branch and is labelled
    // image/png, so the type still tells what the bytes are.
    if (jpeg && QImageWriter::supportedImageFormats().contains("jpg")) {
        return {pictureBytes("JPG"), "image/jpeg"};
    }
    if (jpeg || endsWith(fileName, ".png")) {
        return {pictureBytes("PNG"), "image/png"};
    }
    return {"演示附件：" + fileName + "\n", endsWith(fileName, ".csv") ? "text/csv" : "text/plain"};
}
