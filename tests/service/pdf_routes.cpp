/*
 * Builds small PDF files in memory and serves named contents from a map guarded by a mutex. The
 * route handler and the caller share one state object, so content put after installation is served
 * by the next request.
 */
#include "pdf_routes.h"

#include <cstdio>
#include <vector>

std::string makePdfDocument(int pages)
{
    std::vector<std::string> objects;
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        // Objects 1 to 3 are the catalog, page tree and font; after them each page takes two
        // numbers, the page and then its content. Two pages give the kids "4 0 R 6 0 R ". The
        // order of the `push_back` calls below must match, because an object's number is its index
        // plus one.
        kids += std::to_string(4 + page * 2) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 0; page < pages; ++page) {
        const std::string stream = "BT /F1 48 Tf 72 700 Td (Page " + std::to_string(page + 1) + ") Tj ET";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents " +
            std::to_string(5 + page * 2) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                          "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, because the cross-reference table needs the byte
        // position where each object starts.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // Entry 0 is the head of the free list, hence one entry more than there are objects.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // A table entry must be exactly 20 bytes: ten digits, a space, five digits, a space, "n",
        // a space and the line break.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void PdfRoutesState::put(const std::string &name, std::string content, std::string contentType)
{
    std::lock_guard lock(m_mutex);
    m_files[name] = {std::move(content), std::move(contentType)};
}

void PdfRoutesState::remove(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    m_files.erase(name);
}

ServiceReply PdfRoutesState::serve(const std::string &name) const
{
    // Held until the reply is built, so a concurrent `put` or `remove` cannot change the entry in
    // between.
    std::lock_guard lock(m_mutex);
    const auto found = m_files.find(name);
    if (found == m_files.end()) {
        return ServiceReply::raw("<html><body>404 Not Found</body></html>", 404, "text/html");
    }
    return ServiceReply::raw(found->second.first, 200, found->second.second);
}

std::shared_ptr<PdfRoutesState> installPdfRoutes(LocalService &service)
{
    auto state = std::make_shared<PdfRoutesState>();
    service.on("GET", "/files/pdf/*", [state](const ServiceRequest &request) {
        static const std::string prefix = "/files/pdf/";
        return state->serve(request.path.substr(prefix.size()));
    });
    return state;
}
