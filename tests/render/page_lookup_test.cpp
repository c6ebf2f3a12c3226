// Pages found by number through every shape of page tree (render/mupdf_page_tree.cpp, reached
// through mupdf::Document), with unused objects dropped between pages as the renderer does, on
// PDFs written by hand so that the tree is exactly as described.

#include "base/errors.h"
#include "model/limits.h"
#include "render/mupdf.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <string>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;

namespace {

// A page tree node: a page of width `width` (and height 100), or an inner node with `kids`.
// `box` > 0 gives the node a /MediaBox that its pages inherit (pages then have none);
// `no_type` leaves out /Type.
struct Node {
    bool page = false;
    int width = 0;
    std::vector<Node> kids;
    int box = 0;
    bool no_type = false;
};

Node page(int width) {
    return Node{true, width, {}, 0, false};
}
Node pages(std::vector<Node> kids, int box = 0) {
    return Node{false, 0, std::move(kids), box, false};
}

int leaves(const Node& n) {
    int count = n.page ? 1 : 0;
    for (const Node& kid : n.kids) {
        count += leaves(kid);
    }
    return count;
}

struct Written {
    std::vector<int> page_objects; // in page order
};

// Writes `objects` (numbered from 1, the first the catalogue) as a PDF with a correct
// cross-reference table.
void write_objects(const std::filesystem::path& path, const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write_file(path, pdf);
}

// Writes the tree as a PDF with a correct cross-reference table. `count` overrides the root's
// /Count when not negative.
Written write_tree(const std::filesystem::path& path, const Node& root, int count = -1) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    Written written;
    // Numbers are given in visiting order, the root is 2.
    std::function<int(const Node&, int)> emit = [&](const Node& n, int parent) -> int {
        objects.emplace_back();
        const int number = static_cast<int>(objects.size());
        std::string body;
        if (n.page) {
            written.page_objects.push_back(number);
            body = "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R";
            if (n.width > 0) {
                body += " /MediaBox [0 0 " + std::to_string(n.width) + " 100]";
            }
            body += " >>";
        } else {
            std::string kids;
            for (const Node& kid : n.kids) {
                kids += std::to_string(emit(kid, number)) + " 0 R ";
            }
            body = "<<" + std::string(n.no_type ? "" : " /Type /Pages") + " /Kids [" + kids +
                   "] /Count " + std::to_string(parent == 0 && count >= 0 ? count : leaves(n));
            if (parent != 0) {
                body += " /Parent " + std::to_string(parent) + " 0 R";
            }
            if (n.box > 0) {
                body += " /MediaBox [0 0 " + std::to_string(n.box) + " 100]";
            }
            body += " >>";
        }
        objects[static_cast<std::size_t>(number - 1)] = body;
        return number;
    };
    emit(root, 0);

    write_objects(path, objects);
    return written;
}

// References to object `number` besides the cross-reference table's own, -1 if it cannot be
// loaded.
int extra_references(mupdf::Document& document, int number) {
    fz_context* ctx = document.context().get();
    pdf_document* pdf = pdf_specifics(ctx, document.get());
    pdf_obj* obj = nullptr;
    int refs = -1;
    fz_var(obj);
    fz_var(refs);
    fz_try(ctx) {
        obj = pdf_load_object(ctx, pdf, number);
        refs = pdf_obj_refs(ctx, obj) - 2; // the table's and the one just taken
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx) {
        refs = -1;
    }
    return refs;
}

// Widths of pages 0..n-1 loaded one at a time (or only sized, `sized_only`), with unused objects
// dropped as the renderer drops them.
std::vector<int> widths_in_order(mupdf::Document& document, bool sized_only = false) {
    std::vector<int> widths;
    const int n = document.page_count();
    for (int i = 0; i < n; ++i) {
        if (sized_only) {
            widths.push_back(static_cast<int>(document.page_bounds(i).width()));
        } else {
            mupdf::Page p(document, i);
            widths.push_back(static_cast<int>(p.bounds().width()));
        }
        document.release_unused_objects();
    }
    return widths;
}

struct TreeCase {
    const char* name;
    Node root;
    std::vector<int> widths; // expected, in page order
};

std::vector<int> range(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(first + i);
    }
    return v;
}

std::vector<Node> page_run(int first, int count) {
    std::vector<Node> v;
    for (int w : range(first, count)) {
        v.push_back(page(w));
    }
    return v;
}

Node untyped(Node n) {
    n.no_type = true;
    return n;
}

} // namespace

TEST(PageLookup, EveryTreeShapeGivesThePagesInOrderOnEveryPass) {
    const std::vector<TreeCase> cases = {
        {"flat", pages(page_run(100, 40)), range(100, 40)},
        {"uneven depth with an empty node",
         pages({page(100), pages({page(101), pages({page(102), page(103)}), pages({}), page(104)}),
                pages({pages({pages({page(105)})})}), page(106)}),
         range(100, 7)},
        // Pages without a box of their own read it through /Parent after their objects were
        // dropped and parsed again.
        {"inherited boxes",
         pages({pages({page(0), page(0)}, 300), pages({page(0), page(150)}, 200), page(120)}),
         {300, 300, 200, 150, 120}},
        // A node without /Type is outside what the page map describes: MuPDF walks the tree.
        {"untyped inner node",
         pages({page(100), untyped(pages({page(101), page(102)})), page(103)}), range(100, 4)},
    };
    // Unused objects are dropped every few dozen pages: a run of pages ahead of each case makes
    // its pages come after a drop on the later passes.
    const int ahead = limits::pages_per_object_release;
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const Written written =
            write_tree(dir / "tree.pdf", pages({pages(page_run(1, ahead)), c.root}));
        std::vector<int> widths = range(1, ahead);
        widths.insert(widths.end(), c.widths.begin(), c.widths.end());
        mupdf::Context context;
        mupdf::Document document(context, dir / "tree.pdf");
        ASSERT_EQ(document.page_count(), static_cast<int>(widths.size()));
        EXPECT_EQ(widths_in_order(document, true), widths); // planning
        EXPECT_EQ(widths_in_order(document), widths);       // rendering
        EXPECT_EQ(widths_in_order(document, true), widths);
        EXPECT_EQ(widths_in_order(document), widths);
        // Nothing keeps a page object once its page is closed.
        for (int number : written.page_objects) {
            EXPECT_EQ(extra_references(document, number), 0) << "object " << number;
        }
    }
}

TEST(PageLookup, PagesOutOfOrderOrBeyondTheCountFail) {
    TestDir dir;
    write_tree(dir / "tree.pdf", pages(page_run(100, 30)));
    mupdf::Context context;
    mupdf::Document document(context, dir / "tree.pdf");
    // Random order, each page twice, then numbers past the end.
    for (int i : {29, 0, 17, 17, 3, 28, 0}) {
        mupdf::Page p(document, i);
        EXPECT_EQ(static_cast<int>(p.bounds().width()), 100 + i);
        document.release_unused_objects();
    }
    EXPECT_THROW(mupdf::Page(document, 30), Error);
    EXPECT_THROW(mupdf::Page(document, -1), Error);
}

TEST(PageLookup, ARootCountBelowThePagesKeepsTheCountedPages) {
    // The map is not used when /Count disagrees with the tree; MuPDF still finds the first
    // five pages by walking it.
    TestDir dir;
    write_tree(dir / "tree.pdf", pages({pages(page_run(100, 3)), pages(page_run(103, 3))}), 5);
    mupdf::Context context;
    mupdf::Document document(context, dir / "tree.pdf");
    EXPECT_EQ(widths_in_order(document), range(100, 5));
}

// A page's size read from its object alone is the size of the loaded page, whatever its boxes,
// rotation, unit and inheritance.
TEST(PageLookup, SizesFromThePageObjectMatchTheLoadedPages) {
    const std::vector<std::string> entries = {
        "/MediaBox [0 0 612 792]",
        "/MediaBox [100 -50 400 250]",
        "/MediaBox [0 0 600 800] /CropBox [50 60 350 460]",
        "/MediaBox [0 0 600 800] /CropBox [-100 -100 900 900]", // clipped to the media box
        "/MediaBox [0 0 300 500] /Rotate 90",
        "/MediaBox [0 0 300 500] /Rotate 180",
        "/MediaBox [0 0 300 500] /Rotate -90",
        "/MediaBox [0 0 300 500] /Rotate 45", // not a multiple of 90
        "/MediaBox [400 500 0 0]",            // corners given in the other order
        "/MediaBox [0 0 200 100] /UserUnit 2",
        "", // inherits the tree's box and rotation
        "/MediaBox [0 0 0 0]",
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        kids += std::to_string(i + 3) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(entries.size()) + " /MediaBox [0 0 250 350] /Rotate 270 >>");
    for (const std::string& entry : entries) {
        objects.push_back("<< /Type /Page /Parent 2 0 R " + entry + " >>");
    }
    TestDir dir;
    write_objects(dir / "boxes.pdf", objects);

    mupdf::Context context;
    mupdf::Document document(context, dir / "boxes.pdf");
    ASSERT_EQ(document.page_count(), static_cast<int>(entries.size()));
    for (int i = 0; i < document.page_count(); ++i) {
        SCOPED_TRACE(entries[static_cast<std::size_t>(i)]);
        const mupdf::Rect sized = document.page_bounds(i);
        mupdf::Page page(document, i);
        const mupdf::Rect loaded = page.bounds();
        EXPECT_FLOAT_EQ(sized.x0, loaded.x0);
        EXPECT_FLOAT_EQ(sized.y0, loaded.y0);
        EXPECT_FLOAT_EQ(sized.x1, loaded.x1);
        EXPECT_FLOAT_EQ(sized.y1, loaded.y1);
    }
    // The cases differ as meant: rotated by 90, inherited with 270.
    EXPECT_FLOAT_EQ(document.page_bounds(4).width(), 500);
    EXPECT_FLOAT_EQ(document.page_bounds(10).width(), 350);
}
