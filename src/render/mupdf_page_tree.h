#pragma once
// How mupdf::Document finds a PDF's pages by number (mupdf.cpp uses it; nothing else should).
//
// MuPDF's map from page numbers to page objects is read here a few pages at a time and handed to
// MuPDF as if pdf_load_page_tree had made it, while the inner nodes of the page tree stay held,
// and pages are loaded through that map without the page reference that MuPDF 1.21 leaves
// behind. Both reach into MuPDF's private fields of pdf_document and pdf_page, which is why they
// live apart from the wrapper.

struct fz_context;
struct fz_document;
struct fz_page;
struct pdf_document;
struct pdf_obj;

namespace tessvane::mupdf {

// The page map of one PDF document and the inner nodes of its page tree. Used on the thread
// that holds the document at the time.
class PageTree {
public:
    PageTree() = default;
    PageTree(const PageTree&) = delete;
    PageTree& operator=(const PageTree&) = delete;

    // Reads and installs the map at the first call only; call before the first page is loaded,
    // after any password (the tree cannot be read from an encrypted file before). Returns true
    // when this call installed it. On any doubt about the tree nothing is installed, and MuPDF
    // finds pages by walking the tree as it would without. Never fails.
    bool install(fz_context* ctx, pdf_document* pdf) noexcept;
    // Pages in the installed map; 0 when there is none.
    int mapped_pages() const { return mapped_pages_; }
    // Drops the held nodes and the installed map. Call once, before the document is dropped.
    void release(fz_context* ctx, pdf_document* pdf) noexcept;

private:
    bool tried_ = false;
    int mapped_pages_ = 0;
    pdf_obj** nodes_ = nullptr; // inner nodes of the page tree, one reference each
    int node_count_ = 0;
};

// A reference of the caller's own to the object of page `index` when the installed map holds it;
// null otherwise (then pdf_lookup_page_obj finds it, as a borrowed reference). MuPDF style: fails
// with fz_throw.
pdf_obj* keep_mapped_page_object(fz_context* ctx, pdf_document* pdf, int index);

// Loads page `index` of `doc` (`pdf` is its PDF side, or null for other formats), through the
// installed map when there is one. MuPDF style: fails with fz_throw, so call it inside fz_try.
fz_page* load_mapped_page(fz_context* ctx, fz_document* doc, pdf_document* pdf, int index);

} // namespace tessvane::mupdf
