#pragma once
// Microsoft Word driven through COM automation to save a document as PDF. Works on Windows
// only; elsewhere every call fails with word_automation_unavailable.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessvane {

// Fails when COM automation cannot be used at all. The text in Chinese, marked for translation:
// shown through Texts::tr or plain_text.
extern const char* const word_automation_unavailable;

struct WordExport {
    std::filesystem::path source; // absolute path of the document
    std::filesystem::path target; // the PDF to write
    std::string open_password;    // the document's password, or `placeholder` when none is known
    // Given wherever no real password is known, so that a protected document fails to open
    // instead of waiting for a password prompt in the invisible Word.
    std::string placeholder;
};

// How the automation reports back to the job while Word works.
class WordObserver {
public:
    virtual ~WordObserver() = default;
    // Throws when the job was asked to stop.
    virtual void check() = 0;
    // Word's own process, so that it can be ended with the job if it hangs.
    virtual void word_process(std::int64_t pid) = 0;
    // Right before Word opens the document.
    virtual void opening() = 0;
};

// On the calling thread: initialises COM (single-threaded apartment), starts a new Word from
// its local server, hides it and disables alerts, macros, link updates and the template
// prompt, opens the document read-only and exports it as PDF. Stop tests come before Word is
// started, after opening and after exporting. Whatever happens, the document is closed and
// Word quit without saving, both references released, and COM uninitialised on the thread.
// Automation failures throw Error with the description Word or COM gives.
void word_export_pdf(const WordExport& job, WordObserver& observer);

} // namespace tessvane
