/*
 * Produces benchmark inputs whose generated text depends on nothing but a running number, so
 * repeated runs write the same sources. make_office_kinds writes a source for each Office document
 * not yet on disk, lets LibreOffice convert them format by format, and returns the full list in
 * the order DOCX, XLSX, PPTX. office_set picks from that list by position, using the same
 * constants, so the list must reach it complete and unsorted. make_html_pages stands apart and
 * needs no LibreOffice.
 */
#include "office_inputs.h"

#include "bench_support.h"
#include "prepare/html_printing.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tessvane::bench_support {

namespace {

// With office_kinds these fix the positions in the list: 0 to 6 are DOCX, 7 to 13 XLSX, and the
// remaining 20 - 14 = 6, at 14 to 19, PPTX.
constexpr int docx_kinds = 7;
constexpr int xlsx_kinds = 7;

// Each use indexes with a literal % 7, so the list must keep seven entries. The names go unquoted
// into CSV and unescaped into HTML, so they must hold no comma, quote or markup character.
const char* const items[] = {"苹果 apples", "香蕉 bananas", "铅笔 pencils",  "纸张 paper",
                             "硬盘 disks",  "电缆 cables",  "键盘 keyboards"};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string numbered(const std::string& stem, int number) {
    char name[32];
    // Pads to two digits: 7 gives "report07", while 100 simply grows to three. snprintf cuts the
    // whole name at 31 characters.
    std::snprintf(name, sizeof name, "%s%02d", stem.c_str(), number);
    return name;
}

std::string report_text(int number) {
    std::string text = "季度报告 Quarterly report " + std::to_string(number) + "\n\n";
    const int paragraphs = number % 2 ? 6 : 12; // one page or two
    for (int p = 0; p < paragraphs; ++p) {
        text += "第 " + std::to_string(p + 1) +
                " 段：本季度收入稳步增长，成本控制良好。 Revenue grew steadily this quarter while "
                "costs stayed under control; the team shipped two releases and closed " +
                std::to_string((number * 7 + p) % 50) +
                " support tickets. 下一季度将继续优化流程，提高交付质量。\n\n";
    }
    return text;
}

std::string sheet_csv(int number) {
    std::string csv = "编号 No.,物品 Item,数量 Qty,单价 Price,备注 Note\n";
    const int rows = number % 2 ? 24 : 60; // one page or two
    for (int r = 1; r <= rows; ++r) {
        // For sheet number 8, row 1 takes items[9 % 7], the pencils, with quantity 21 and price
        // 2.7; the digits after the point are not padded. The note contains a comma, so without
        // its quotes it would split into a sixth column.
        csv += std::to_string(r) + "," + items[(r + number) % 7] + "," +
               std::to_string((r * 13 + number) % 97) + "," + std::to_string(r % 9 + 1) + "." +
               std::to_string((r * 7) % 100) + ",\"第 " + std::to_string(number) + " 表, row " +
               std::to_string(r) + "\"\n";
    }
    return csv;
}

std::string presentation(int number) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        "<office:body><office:presentation>\n";
    const int slides = number % 2 ? 2 : 3;
    for (int s = 1; s <= slides; ++s) {
        xml += "<draw:page draw:name=\"slide" + std::to_string(s) +
               "\"><draw:frame svg:x=\"2cm\" svg:y=\"1.5cm\" svg:width=\"24cm\" "
               "svg:height=\"3cm\"><draw:text-box><text:p>" +
               html_escape("第 " + std::to_string(s) + " 页 Deck " + std::to_string(number) +
                           ", slide " + std::to_string(s)) +
               "</text:p></draw:text-box></draw:frame><draw:frame svg:x=\"2cm\" svg:y=\"5cm\" "
               "svg:width=\"24cm\" svg:height=\"12cm\"><draw:text-box>";
        for (int line = 0; line < 5; ++line) {
            // The bullets shift with slide and deck: deck 15, slide 1 starts at items[16 % 7], the
            // pencils, with progress 1 %.
            xml += "<text:p>" +
                   html_escape(std::string("• ") + items[(line + s + number) % 7] +
                               " — 进度 progress " + std::to_string((line * 17 + s) % 100) + " %") +
                   "</text:p>";
        }
        xml += "</draw:text-box></draw:frame></draw:page>\n";
    }
    return xml + "</office:presentation></office:body></office:document>\n";
}

// Converts `sources` into `format` in `outdir` with one LibreOffice run (the profile in
// `work`/maker, kept for the next run; its standard error in `work`/maker.log).
void convert(const std::string& soffice, const fs::path& work, const std::vector<fs::path>& sources,
             const std::string& format, const fs::path& outdir, const std::string& infilter) {
    // Nothing of this format is missing, so no LibreOffice is started; with all kinds in place, a
    // whole make_office_kinds call starts none.
    if (sources.empty()) {
        return;
    }
    // A profile of its own keeps this run apart from a LibreOffice the user may have open. The
    // option expects a file URL, not a plain path.
    std::vector<std::string> args = {soffice, "-env:UserInstallation=" + file_uri(work / "maker"),
                                     "--headless", "--nologo", "--norestore"};
    if (!infilter.empty()) {
        args.push_back("--infilter=" + infilter);
    }
    // LibreOffice names each result after its source with the new extension, which is why sources
    // and kinds share their stems.
    args.insert(args.end(), {"--convert-to", format, "--outdir", outdir.string()});
    for (const auto& source : sources) {
        args.push_back(source.string());
    }
    run_child_logged(args, work / "maker.log", {});
}

} // namespace

std::vector<fs::path> make_office_kinds(const std::string& soffice, const fs::path& work) {
    const fs::path made = work / "kinds";
    const fs::path sources = work / "sources";
    fs::create_directories(made);
    fs::create_directories(sources);
    std::vector<fs::path> kinds, texts, sheets, decks;
    for (int i = 1; i <= office_kinds; ++i) {
        std::string stem, format;
        // The number in the name restarts for each format: i = 9 becomes sheet02.xlsx and i = 15
        // slides01.pptx.
        if (i <= docx_kinds) {
            stem = numbered("report", i);
            format = "docx";
        } else if (i <= docx_kinds + xlsx_kinds) {
            stem = numbered("sheet", i - docx_kinds);
            format = "xlsx";
        } else {
            stem = numbered("slides", i - docx_kinds - xlsx_kinds);
            format = "pptx";
        }
        // Added before the check for an existing file, so the returned list is complete and in
        // order whether a document is new or kept. A kept document is not compared with its
        // generator: after changing a generator, delete the old files in kinds.
        kinds.push_back(made / (stem + "." + format));
        if (fs::exists(kinds.back())) {
            continue;
        }
        if (format == "docx") {
            texts.push_back(sources / (stem + ".txt"));
            write_text(texts.back(), report_text(i));
        } else if (format == "xlsx") {
            sheets.push_back(sources / (stem + ".csv"));
            // The generator receives i, not the number in the name: sheet01 is i = 8, which is
            // even, and so gets 60 rows.
            write_text(sheets.back(), sheet_csv(i));
        } else {
            decks.push_back(sources / (stem + ".fodp"));
            write_text(decks.back(), presentation(i));
        }
    }
    // One run takes a single target format, hence three calls. They run one after the other and
    // share the profile.
    convert(soffice, work, texts, "docx", made, {});
    // Comma-separated, double-quoted, UTF-8 (76), from the first line.
    convert(soffice, work, sheets, "xlsx", made, "CSV:44,34,76,1");
    convert(soffice, work, decks, "pptx", made, {});
    // Success is judged by the files themselves, kept ones included.
    for (const auto& kind : kinds) {
        if (!fs::is_regular_file(kind)) {
            throw std::runtime_error("LibreOffice made no " + kind.string() + "; see " +
                                     (work / "maker.log").string());
        }
    }
    return kinds;
}

std::vector<fs::path> office_set(const std::vector<fs::path>& kinds, const fs::path& folder,
                                 int count) {
    // Round robin over the three formats (DOCX, XLSX, PPTX, DOCX, ...), so that a short set is
    // mixed too; then the next copy of every kind.
    const int starts[] = {0, docx_kinds, docx_kinds + xlsx_kinds, office_kinds};
    std::vector<std::size_t> order;
    // The DOCX count serves as the number of rounds because no format has more kinds. The order
    // becomes 0, 7, 14, 1, 8, 15 and so on; the last round adds just 6 and 13, as PPTX has run out
    // at 14 + 6 = 20.
    for (int i = 0; i < docx_kinds; ++i) {
        for (int format = 0; format < 3; ++format) {
            if (starts[format] + i < starts[format + 1]) {
                order.push_back(static_cast<std::size_t>(starts[format] + i));
            }
        }
    }
    // Deletes whatever the folder held, so it must not be the folder that `kinds` points into.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<fs::path> set;
    for (int i = 0; i < count; ++i) {
        // Document 21 (i = 20) wraps round to order[0] and copies report01.docx again; its prefix
        // "021-" keeps the name distinct.
        const fs::path& kind = kinds[order[static_cast<std::size_t>(i) % order.size()]];
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%03d-", i + 1);
        set.push_back(folder / (prefix + kind.filename().string()));
        fs::copy_file(kind, set.back());
    }
    return set;
}

// The folder is not emptied: pages of an earlier, longer run stay there, and the returned list
// names just those of this call.
std::vector<fs::path> make_html_pages(const fs::path& folder, int count) {
    fs::create_directories(folder);
    std::vector<fs::path> pages;
    for (int i = 1; i <= count; ++i) {
        std::string html =
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">"
            "\n<title>周报 Weekly note " +
            std::to_string(i) + "</title>\n</head>\n<body>\n<h1>周报 Weekly note " +
            std::to_string(i) + "</h1>\n";
        for (int p = 0; p < 4; ++p) {
            html += "<p>第 " + std::to_string(p + 1) +
                    " 段：本周完成了批量转换的测试，修复了两个问题。 This week the team tested "
                    "batch conversion and fixed <b>two</b> issues; <em>" +
                    std::to_string((i * 5 + p) % 30) + "</em> items remain open.</p>\n";
        }
        html += "<table border=\"1\">\n<tr><th>物品 Item</th><th>数量 Qty</th></tr>\n";
        for (int r = 0; r < 6; ++r) {
            html += "<tr><td>" + std::string(items[(r + i) % 7]) + "</td><td>" +
                    std::to_string((r * 11 + i) % 50) + "</td></tr>\n";
        }
        html += "</table>\n</body>\n</html>\n";
        pages.push_back(folder / (numbered("page", i) + ".html"));
        write_text(pages.back(), html);
    }
    return pages;
}

} // namespace tessvane::bench_support
