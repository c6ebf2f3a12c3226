#pragma once
// Every size and time limit of the engine, in one place.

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
inline constexpr std::int64_t png_rows_per_feed = 64;
inline constexpr int png_compression_level = 6;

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
