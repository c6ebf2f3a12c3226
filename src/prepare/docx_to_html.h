#pragma once
// The built-in DOCX route: the main body of a DOCX package as a plain HTML page (paragraphs with
// alignment, headings, bullets and page breaks; runs with bold, italic, underline, strike-through,
// colour and size; tabs and breaks; embedded pictures; tables with column spans and nesting).
// Headers, footers, notes, comments, floating objects and section settings are left out.

#include "model/job_context.h"

#include <filesystem>

namespace tessvane {

// Reads "word/document.xml", its relationships and the pictures under "word/media/" of the
// package at `source`, copies the pictures into the folder "docx-images" of the job's work
// directory (named 0.png, 1.jpeg, ... in extraction order) and writes the page to `target` as
// UTF-8. Returns `target`.
//
// Reads nothing but those archive members and writes nothing but `target` and the numbered
// files in "docx-images", whatever the relationship targets say. XML parts that declare a
// document type (DTD) are refused before any entity is expanded. Every member is read with a
// byte count that ends the job when the data outgrows the size the archive records for it.
//
// Fails (Error) with the archive reader's or the XML parser's description, or with a message of
// its own (body or result too large, no body, document type declaration, inconsistent member);
// with Cancelled when a stop is requested (tested per body element, per paragraph and per
// copied or parsed chunk). After a failure `target` may be left incomplete.
std::filesystem::path docx_to_html(const std::filesystem::path& source,
                                   const std::filesystem::path& target, JobContext& context);

} // namespace tessvane
