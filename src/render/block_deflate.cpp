#include "render/block_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessvane {

namespace {

// The two header bytes zlib itself writes for `level` with the default window and strategy.
void put_header(std::uint8_t* out, int level) {
    const unsigned level_flags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (Z_DEFLATED + ((15 - 8) << 4)) << 8 | level_flags << 6;
    header += 31 - header % 31;
    out[0] = static_cast<std::uint8_t>(header >> 8);
    out[1] = static_cast<std::uint8_t>(header);
}

} // namespace

struct BlockDeflate::Block {
    explicit Block(int level) : deflater(level) {}

    RawDeflater deflater;
    std::vector<std::uint8_t> input; // dictionary, then the block's own bytes
    std::size_t dictionary = 0;
    std::size_t used = 0; // the block's own bytes
    bool first = false;
    bool last = false;
    std::vector<std::uint8_t> output;
    std::size_t produced = 0;
    unsigned long adler = 1;
    std::shared_ptr<WorkerPool::Task> task;

    // Runs on a pool thread.
    void compress(int level) {
        const std::uint8_t* data = input.data() + dictionary;
        // The same checksum as zlib's adler32_z, several times faster.
        adler = libdeflate_adler32(1, data, used);
        deflater.reset(input.data(), dictionary);
        produced = 0;
        if (first) {
            put_header(output.data(), level);
            produced = 2;
        }
        produced = deflater.run(data, used, last ? Flush::finish : Flush::sync, output, produced);
    }
};

BlockDeflate::BlockDeflate(WorkerPool& pool, int level, Output output, std::size_t block_bytes)
    : pool_(pool), level_(level), output_(std::move(output)), block_bytes_(block_bytes) {
    if (block_bytes_ < window_bytes) {
        throw std::invalid_argument("BlockDeflate: blocks must hold at least one window");
    }
    const std::size_t count = std::min<std::size_t>(
        2 * static_cast<std::size_t>(pool_.working_threads()) + 3, limits::max_deflate_blocks);
    blocks_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto block = std::make_unique<Block>(level_);
        block->input.resize(window_bytes + block_bytes_);
        // Rendered pages compress several times over; compress() grows the output when needed.
        block->output.resize(block_bytes_ / 4);
        blocks_.push_back(std::move(block));
    }
}

BlockDeflate::~BlockDeflate() {
    abandon();
}

void BlockDeflate::write(const std::uint8_t* data, std::size_t size) {
    if (finished_) {
        throw std::logic_error("BlockDeflate: stream already finished");
    }
    while (size > 0) {
        Block* block = blocks_[filling_].get();
        if (block->used == block_bytes_) {
            submit(false); // more input follows, so this block is not the last
            block = blocks_[filling_].get();
        }
        const std::size_t n = std::min(size, block_bytes_ - block->used);
        std::memcpy(block->input.data() + block->dictionary + block->used, data, n);
        block->used += n;
        data += n;
        size -= n;
    }
}

void BlockDeflate::finish() {
    if (finished_) {
        throw std::logic_error("BlockDeflate: stream already finished");
    }
    submit(true);
    drain();
    finished_ = true;
}

void BlockDeflate::append(const DeflatedRows& piece) {
    if (finished_) {
        throw std::logic_error("BlockDeflate: stream already finished");
    }
    if (blocks_[filling_]->used > 0) {
        submit(false);
    }
    drain();
    adler_ = adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.input_bytes));
    if (started_) {
        output_(piece.bytes.data(), piece.size);
    } else {
        joined_.resize(2);
        put_header(joined_.data(), level_);
        joined_.insert(joined_.end(), piece.bytes.begin(),
                       piece.bytes.begin() + static_cast<std::ptrdiff_t>(piece.size));
        started_ = true;
        output_(joined_.data(), joined_.size());
        std::vector<std::uint8_t>().swap(joined_);
    }
    // Nothing refers back into the piece: its bytes are not at hand.
    blocks_[filling_]->dictionary = 0;
}

void BlockDeflate::drain() {
    while (in_flight_ > 0) {
        deliver(*blocks_[oldest_]);
    }
}

void BlockDeflate::abandon() noexcept {
    for (auto& block : blocks_) {
        if (block->task) {
            pool_.wait_quietly(*block->task);
            block->task.reset();
        }
    }
    in_flight_ = 0;
    finished_ = true;
}

// Hands the filling block to the pool and makes the next one in the ring the filling block,
// starting with the last window of the submitted block's input as its dictionary.
void BlockDeflate::submit(bool last) {
    Block& block = *blocks_[filling_];
    block.first = !started_;
    block.last = last;
    started_ = true;
    ++in_flight_;
    Block* target = &block;
    const int level = level_;
    block.task = pool_.post([target, level] { target->compress(level); });
    if (last) {
        return;
    }
    filling_ = (filling_ + 1) % blocks_.size();
    Block& next = *blocks_[filling_];
    if (next.task) {
        deliver(next); // the ring is full: the next block is the oldest in flight
    }
    deliver_done();
    // The last window of the stream so far; a short block takes part of its own dictionary.
    const std::size_t kept = std::min(window_bytes, block.dictionary + block.used);
    std::memcpy(next.input.data(), block.input.data() + block.dictionary + block.used - kept, kept);
    next.dictionary = kept;
    next.used = 0;
}

// Waits for `block`, the oldest in flight, and hands its bytes to the output.
void BlockDeflate::deliver(Block& block) {
    try {
        pool_.wait(*block.task);
    } catch (...) {
        block.task.reset();
        --in_flight_;
        oldest_ = (oldest_ + 1) % blocks_.size();
        throw;
    }
    block.task.reset();
    --in_flight_;
    oldest_ = (oldest_ + 1) % blocks_.size();
    adler_ = adler32_combine(adler_, block.adler, static_cast<z_off_t>(block.used));
    if (block.last) {
        if (block.output.size() - block.produced < 4) {
            block.output.resize(block.produced + 4);
        }
        std::uint8_t* p = block.output.data() + block.produced;
        p[0] = static_cast<std::uint8_t>(adler_ >> 24);
        p[1] = static_cast<std::uint8_t>(adler_ >> 16);
        p[2] = static_cast<std::uint8_t>(adler_ >> 8);
        p[3] = static_cast<std::uint8_t>(adler_);
        block.produced += 4;
    }
    output_(block.output.data(), block.produced);
}

// Hands out the oldest blocks that are already compressed, without waiting.
void BlockDeflate::deliver_done() {
    while (in_flight_ > 0 && blocks_[oldest_]->task->done()) {
        deliver(*blocks_[oldest_]);
    }
}

} // namespace tessvane
