#pragma once
// One zlib stream compressed by several threads at once. The input is cut into blocks of a
// fixed size; each block is compressed as raw deflate with the 32 KiB before it as preset
// dictionary and ends with a sync flush, the last one ends the stream, and the blocks are joined
// in order between the zlib header and the Adler-32 of the whole input (combined from the
// blocks' own). Any inflater reads the result as one ordinary stream. Pieces compressed
// elsewhere (DeflatedRows) can be spliced in between; the block after a piece starts without a
// dictionary. The bytes depend on the level, the block size and the order of writes and pieces
// only, never on the number of threads or on timing.

#include "model/limits.h"
#include "render/raw_deflate.h"
#include "render/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessvane {

class BlockDeflate {
public:
    // Receives the compressed stream in order, one piece per block; the first piece starts
    // with the zlib header, the last ends with the Adler-32.
    using Output = std::function<void(const std::uint8_t* data, std::size_t size)>;

    static constexpr std::size_t default_block_bytes = limits::deflate_block_bytes;
    static constexpr std::size_t window_bytes = std::size_t{32} << 10;

    // `block_bytes` is at least window_bytes. Blocks are compressed on `pool`; at most
    // 2 * working threads + 3 blocks (at most limits::max_deflate_blocks) are held at once.
    BlockDeflate(WorkerPool& pool, int level, Output output,
                 std::size_t block_bytes = default_block_bytes);
    // Waits for the blocks in flight and hands nothing more to the output.
    ~BlockDeflate();
    BlockDeflate(const BlockDeflate&) = delete;
    BlockDeflate& operator=(const BlockDeflate&) = delete;

    // Appends input. Blocks that are complete and compressed reach the output on the way;
    // waits (helping the pool) when every block buffer is in use.
    void write(const std::uint8_t* data, std::size_t size);
    // Appends a piece compressed elsewhere: the input so far is compressed and handed out
    // first (waiting for it), then the piece.
    void append(const DeflatedRows& piece);
    // Compresses the last block and hands out everything up to the Adler-32.
    void finish();
    // Waits for the blocks in flight and drops them. Never throws.
    void abandon() noexcept;

private:
    struct Block;
    void submit(bool last);
    void deliver(Block& block);
    void deliver_done();
    void drain();

    WorkerPool& pool_;
    int level_;
    Output output_;
    std::size_t block_bytes_;
    std::vector<std::unique_ptr<Block>> blocks_; // a ring, used in order
    std::size_t filling_ = 0;                    // the block taking input
    std::size_t oldest_ = 0;                     // the oldest block in flight, if any
    std::size_t in_flight_ = 0;
    bool started_ = false; // the zlib header is on its way
    unsigned long adler_ = 1;
    std::vector<std::uint8_t> joined_; // the header and a first piece
    bool finished_ = false;
};

} // namespace tessvane
