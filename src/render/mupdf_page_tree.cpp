#include "render/mupdf_page_tree.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cstring>

namespace tessvane::mupdf {

namespace {

// The inner nodes of the page tree, each held by one reference so that dropping unused objects
// passes them by: a page reads its inherited entries (/CropBox, /Rotate, /Resources) through
// /Parent, and a flat tree's root node, parsed again after every drop, is as long as the
// document. Pages are not held.
struct TreeNodes {
    pdf_obj** items = nullptr;
    int count = 0;
    int capacity = 0;
};

void hold_node(fz_context* ctx, TreeNodes* nodes, pdf_obj* node) {
    if (nodes->count == nodes->capacity) {
        const int capacity = nodes->capacity == 0 ? 16 : 2 * nodes->capacity;
        nodes->items = static_cast<pdf_obj**>(
            fz_realloc(ctx, nodes->items, sizeof(pdf_obj*) * static_cast<std::size_t>(capacity)));
        nodes->capacity = capacity;
    }
    nodes->items[nodes->count++] = pdf_keep_obj(ctx, node);
}

void release_tree_nodes(fz_context* ctx, TreeNodes* nodes) noexcept {
    for (int i = 0; i < nodes->count; ++i) {
        pdf_drop_obj(ctx, nodes->items[i]);
    }
    fz_free(ctx, nodes->items);
    *nodes = TreeNodes{};
}

// A page number to page object map in MuPDF's own form (pdf_load_page_tree's), read from the
// page tree in page order.
struct PageMap {
    int count = 0;
    int* forward = nullptr;              // object number of each page
    pdf_rev_page_map* reverse = nullptr; // (page, object) pairs, to be sorted by object
};

// Pages parsed between two drops of unused objects while the map is read, so that reading
// it never holds more than this many page objects at once.
constexpr int map_pages_per_drop = 256;

constexpr int max_tree_depth = 64;

// Reads the page tree into `map` and holds its inner nodes in `nodes`. Returns false for a tree
// that MuPDF's own map would not describe either: a node that is neither /Pages nor /Page, a
// page that is not an indirect object, a cycle, more levels than max_tree_depth, or a number
// of pages other than the root's /Count. Unused objects are dropped every map_pages_per_drop
// pages, which leaves the held nodes alone.
bool read_page_map(fz_context* ctx, pdf_document* pdf, PageMap* map, TreeNodes* nodes) {
    bool ok = false;
    pdf_obj* stack[max_tree_depth];
    int next_kid[max_tree_depth];
    int depth = 0;
    int found = 0;
    fz_var(ok);
    fz_var(depth);
    fz_var(found);
    fz_try(ctx) {
        map->count = pdf_count_pages(ctx, pdf);
        if (map->count <= 0) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "empty page tree");
        }
        map->forward =
            static_cast<int*>(fz_malloc(ctx, sizeof(int) * static_cast<std::size_t>(map->count)));
        map->reverse = static_cast<pdf_rev_page_map*>(
            fz_malloc(ctx, sizeof(pdf_rev_page_map) * static_cast<std::size_t>(map->count)));
        pdf_obj* root = pdf_dict_gets(ctx, pdf_trailer(ctx, pdf), "Root");
        pdf_obj* top = pdf_resolve_indirect(ctx, pdf_dict_gets(ctx, root, "Pages"));
        if (std::strcmp(pdf_to_name(ctx, pdf_dict_gets(ctx, top, "Type")), "Pages") != 0) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "no page tree");
        }
        hold_node(ctx, nodes, top);
        stack[0] = top;
        next_kid[0] = 0;
        depth = 1;
        // Inner nodes are bounded by the pages below them; more means a cycle.
        int inner_budget = map->count + 1;
        while (depth > 0) {
            pdf_obj* kids = pdf_dict_gets(ctx, stack[depth - 1], "Kids");
            const int i = next_kid[depth - 1]++;
            if (i >= pdf_array_len(ctx, kids)) {
                --depth;
                continue;
            }
            pdf_obj* ref = pdf_array_get(ctx, kids, i);
            const int num = pdf_to_num(ctx, ref);
            pdf_obj* kid = pdf_resolve_indirect(ctx, ref);
            const char* type = pdf_to_name(ctx, pdf_dict_gets(ctx, kid, "Type"));
            if (std::strcmp(type, "Page") == 0) {
                if (!pdf_is_indirect(ctx, ref) || num <= 0 || found >= map->count) {
                    fz_throw(ctx, FZ_ERROR_GENERIC, "unexpected page");
                }
                map->forward[found] = num;
                map->reverse[found].page = found;
                map->reverse[found].object = num;
                if (++found % map_pages_per_drop == 0) {
                    pdf_clear_xref(ctx, pdf);
                }
            } else if (std::strcmp(type, "Pages") == 0) {
                if (depth == max_tree_depth || --inner_budget < 0) {
                    fz_throw(ctx, FZ_ERROR_GENERIC, "page tree too deep");
                }
                hold_node(ctx, nodes, kid);
                stack[depth] = kid;
                next_kid[depth] = 0;
                ++depth;
            } else {
                fz_throw(ctx, FZ_ERROR_GENERIC, "non-page object in page tree");
            }
        }
        ok = found == map->count;
    }
    fz_catch(ctx) {
        ok = false;
    }
    return ok;
}

// MuPDF's map from page numbers to page objects. Without it every page load walks the page
// tree from the root, and with unused objects dropped between pages it parses each /Kids entry
// before the page from the file again: time quadratic in the page count for a flat tree.
// pdf_load_page_tree would parse every page object of the document at once, which a long
// document pays for in peak memory, so the map is read here a few pages at a time and handed
// to MuPDF as if pdf_load_page_tree had made it; pdf_drop_page_tree frees it. On any doubt
// about the tree, nothing is installed and pages are found by walking the tree as before.
bool install_page_map(fz_context* ctx, pdf_document* pdf, TreeNodes* nodes) {
    if (pdf->page_map_nesting != 0 || pdf->fwd_page_map != nullptr ||
        pdf->rev_page_map != nullptr) {
        return false;
    }
    PageMap map;
    if (!read_page_map(ctx, pdf, &map, nodes)) {
        fz_free(ctx, map.forward);
        fz_free(ctx, map.reverse);
        return false;
    }
    std::sort(
        map.reverse, map.reverse + map.count,
        [](const pdf_rev_page_map& a, const pdf_rev_page_map& b) { return a.object < b.object; });
    pdf->map_page_count = map.count;
    pdf->fwd_page_map = map.forward;
    pdf->rev_page_map = map.reverse;
    pdf->page_map_nesting = 1;
    return true;
}

void drop_page_map(fz_context* ctx, pdf_document* pdf) noexcept {
    fz_try(ctx) {
        pdf_drop_page_tree(ctx, pdf);
    }
    fz_catch(ctx) {
        // Only freeing: nothing to report.
    }
}

} // namespace

bool PageTree::install(fz_context* ctx, pdf_document* pdf) noexcept {
    if (tried_) {
        return false;
    }
    tried_ = true;
    TreeNodes nodes;
    if (!install_page_map(ctx, pdf, &nodes)) {
        release_tree_nodes(ctx, &nodes);
        return false;
    }
    mapped_pages_ = pdf->map_page_count;
    nodes_ = nodes.items;
    node_count_ = nodes.count;
    return true;
}

void PageTree::release(fz_context* ctx, pdf_document* pdf) noexcept {
    TreeNodes nodes;
    nodes.items = nodes_;
    nodes.count = node_count_;
    release_tree_nodes(ctx, &nodes);
    nodes_ = nullptr;
    node_count_ = 0;
    if (mapped_pages_ > 0) {
        drop_page_map(ctx, pdf);
        mapped_pages_ = 0;
    }
}

// With the page map loaded, MuPDF 1.21 finds the page object with pdf_load_object and never
// drops that reference, so every page object it hands out would stay parsed for the life of the
// document. The object is held across the load, and when its count rose by two (the page's
// own reference and the stray one) rather than one, the stray reference is dropped. A page
// that was still open, or a MuPDF that balances its references, leaves the count alone.
pdf_obj* keep_mapped_page_object(fz_context* ctx, pdf_document* pdf, int index) {
    if (pdf != nullptr && pdf->fwd_page_map != nullptr && index >= 0 &&
        index < pdf->map_page_count && pdf->fwd_page_map[index] > 0) {
        return pdf_load_object(ctx, pdf, pdf->fwd_page_map[index]);
    }
    return nullptr;
}

fz_page* load_mapped_page(fz_context* ctx, fz_document* doc, pdf_document* pdf, int index) {
    fz_page* page = nullptr;
    pdf_obj* held = nullptr;
    int before = 0;
    fz_var(page);
    fz_var(held);
    fz_var(before);
    fz_try(ctx) {
        if (pdf != nullptr && pdf->fwd_page_map != nullptr && index >= 0 &&
            index < pdf->map_page_count && pdf->fwd_page_map[index] > 0) {
            held = pdf_load_object(ctx, pdf, pdf->fwd_page_map[index]);
            before = pdf_obj_refs(ctx, held);
        }
        page = fz_load_page(ctx, doc, index);
        if (held != nullptr) {
            const pdf_page* loaded = pdf_page_from_fz_page(ctx, page);
            if (loaded != nullptr && loaded->obj == held && pdf_obj_refs(ctx, held) == before + 2) {
                pdf_drop_obj(ctx, held);
            }
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, held);
    }
    fz_catch(ctx) {
        fz_drop_page(ctx, page);
        fz_rethrow(ctx);
    }
    return page;
}

} // namespace tessvane::mupdf
