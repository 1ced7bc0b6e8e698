#pragma once

#include <string>

// A file the service was seeded with, made from its name so that it opens as its kind says: a
// workbook (.xlsx), a one-page PDF, a picture (.png, .jpg), or a short text for any other name.
struct SampleFile
{
    std::string content;
    std::string contentType;
};

SampleFile sampleFileNamed(const std::string &fileName);
