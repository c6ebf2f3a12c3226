#pragma once
// Every size and time limit of the engine, in one place.

#include <cstddef>
#include <cstdint>

namespace tessvane::limits {

inline constexpr std::int64_t max_page_width = 32768;       // pixels, one page
inline constexpr std::int64_t max_page_height = 2147483647; // pixels, one page
inline constexpr std::int64_t max_canvas_width = 32768;     // pixels, page plus margins
inline constexpr std::int64_t unlimited_part_rows = 2147483647;
inline constexpr std::int64_t jpeg_max_side = 65500;
inline constexpr std::int64_t webp_max_side = 16383;

inline constexpr std::int64_t strip_bytes_per_pixel = 64; // memory budget charged per strip pixel
inline constexpr std::int64_t min_strip_rows = 16;
inline constexpr std::int64_t max_strip_rows = 512;
inline constexpr std::int64_t canvas_bytes_per_pixel = 16; // budget charged per JPEG/WebP pixel
inline constexpr std::int64_t blank_block_rows = 128;
inline constexpr std::int64_t png_rows_per_feed = 64; // scanlines per feed of the single stream
inline constexpr int png_compression_level = 6;
// Rows of a page's own paper kept above and below its content when pages are trimmed ("pages"),
// as far as the page reaches. The help and the panel's tooltip say this number.
inline constexpr int trim_band_rows = 8;

// The parallel renderer: its design is described at the top of src/render/renderer.cpp. These
// caps bound its threads and its memory; none of them changes a picture, and none changes the
// bytes of a file except the two deflate sizes, which say where a PNG's stream is cut.
//
// Threads that work on one document (the rendering thread and the worker pool's, which has one
// fewer), at most: the machine's cores up to this many.
inline constexpr int max_render_threads = 4;
// Pages visited between two releases of the parsed PDF objects nothing uses any more, at the
// least. A release walks every object of the file, and the next pages parse again what they share
// (fonts, colour spaces, resources), so it must not come at every page; what a few dozen pages
// leave parsed is small beside a display list.
inline constexpr int pages_per_object_release = 32;
// Pages whose strips are in flight, at most: each holds its display list meanwhile, and the
// list of a dense page can be large.
inline constexpr std::size_t max_pages_ahead = 8;
// Strips asked for and not yet written, at most (one without the pool).
inline constexpr std::size_t max_strips_in_flight = 32;
// Pixel buffers of the strip drawer: this many per working thread, at most max_strip_buffers in
// all, so that memory does not grow with the number of cores. The long image takes strips in
// order, so one slow strip (a dense drawing) holds up those after it; with a few buffers per
// thread, the other threads keep drawing the strips behind it meanwhile. A strip holds a buffer
// from when it is asked for until it is written, or until it has been compressed.
inline constexpr int strip_buffers_per_thread = 4;
inline constexpr int max_strip_buffers = 8;
// Bytes of compressed strips waiting to be written beyond which no more strips are asked for.
inline constexpr std::size_t max_waiting_compressed_bytes = std::size_t{12} << 20;
// A strip with fewer scanline bytes than this is left to the PNG writer's stream: a piece of its
// own starts without the window before it, which costs a little of every piece, too much for
// short strips.
inline constexpr std::size_t min_strip_deflate_bytes = std::size_t{512} << 10;
// Input bytes per block of a PNG stream compressed on the pool, and the blocks one stream holds
// at most (two per working thread and three more, up to this many).
inline constexpr std::size_t deflate_block_bytes = std::size_t{512} << 10;
inline constexpr std::size_t max_deflate_blocks = 9;
// Blocks of rows that may wait for the JPEG or WebP encoding thread before the renderer waits.
inline constexpr int encoder_queued_blocks = 3;

inline constexpr std::int64_t free_space_cap = 64LL * 1024 * 1024;    // cap on the estimate
inline constexpr std::int64_t free_space_reserve = 8LL * 1024 * 1024; // always kept free

inline constexpr int listed_outputs = 20; // final paths listed in a result record

inline constexpr double progress_interval = 0.15; // seconds between unforced progress events
inline constexpr double engine_poll = 0.1;        // seconds between stop checks of an engine
inline constexpr double engine_term_wait = 2.0;   // seconds after terminate, and after kill
inline constexpr std::size_t engine_log_tail_bytes = 1600;
inline constexpr std::size_t engine_message_chars = 650;

inline constexpr int event_channel_capacity = 128;

// Memory one document-job child may take: its address space on POSIX systems, the committed
// memory of each process in its job object on Windows. A damaged document that asks for more
// fails quickly instead of pressing the whole desktop into swap. The engines the child starts
// are not bound by it on POSIX systems.
inline constexpr int job_memory_limit_gib = 2;
// AddressSanitizer and ThreadSanitizer reserve terabytes of address space for their shadow
// memory, so a sanitizer build runs its children without the ceiling.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::uint64_t job_memory_limit = 0;
#else
inline constexpr std::uint64_t job_memory_limit = std::uint64_t{job_memory_limit_gib} << 30;
#endif

} // namespace tessvane::limits
