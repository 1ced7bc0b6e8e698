#pragma once

#include "local_service.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// A PDF document of the given number of pages, each with its number written on it.
std::string makePdfDocument(int pages);

// The files the PDF routes serve, by name; changeable while the service runs.
class PdfRoutesState final
{
public:
    void put(const std::string &name, std::string content, std::string contentType = "application/pdf");
    void remove(const std::string &name);

    ServiceReply serve(const std::string &name) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_files;
};

// GET "/files/pdf/<name>": the stored content, 404 with an HTML page for an unknown name.
std::shared_ptr<PdfRoutesState> installPdfRoutes(LocalService &service);
