// Tessvane: started by the user it will show the main window; started by the batch worker for
// one document it runs that document's job and ends.

#include "batch/child_entry.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (const auto child = tessvane::run_document_job_child(argc, argv)) {
        return *child;
    }
    std::fprintf(stderr, "Tessvane 的主窗口尚未提供；请用 tessvane-batch 转换文档。\n");
    return 1;
}
