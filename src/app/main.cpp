// Tessvane: started by the user it shows the main window; started by the batch worker for one
// document it runs that document's job and ends.

#include "batch/child_entry.h"
#include "ui/start_up.h"

int main(int argc, char** argv) {
    if (const auto child = tessvane::run_document_job_child(argc, argv)) {
        return *child;
    }
    return tessvane::ui::run_window_program(argc, argv);
}
