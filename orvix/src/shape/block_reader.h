#pragma once

#include "errors.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>

namespace orvix::shape {

// The header of one block in a block stream.
struct BlockHeader {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    std::size_t start = 0;    // where the block begins
    std::size_t contents = 0; // first byte after the label
    std::size_t end = 0;      // first byte after the block
    std::u16string label;
};

// Walks a block stream by position with every read checked: a stream that ends early, a
// block length or label that runs past the end is a run-time error (StreamTruncated),
// never a read out of bounds.
class BlockReader {
public:
    explicit BlockReader(std::span<const std::uint8_t> stream, std::size_t pos)
        : data_(stream), pos_(pos), limit_(stream.size()) {}

    std::size_t pos() const { return pos_; }
    bool atEnd(std::size_t end) const { return pos_ >= end; }

    // Reads the header at the position and moves past it, into the block's contents.
    BlockHeader enter() {
        BlockHeader h;
        h.start = pos_;
        h.id = u16();
        h.flags = u16();
        const std::uint32_t length = u32();
        if (length > limit_ - pos_) fail(ErrorCode::StreamTruncated);
        h.end = pos_ + length;
        const std::size_t outer = limit_;
        limit_ = h.end; // the label lies inside the block
        const std::uint8_t labelLength = u8();
        h.label.resize(labelLength);
        for (char16_t& c : h.label)
            c = static_cast<char16_t>(u16());
        limit_ = outer;
        h.contents = pos_;
        return h;
    }
    // Moves past the whole block at the position.
    BlockHeader skip() {
        BlockHeader h = enter();
        pos_ = h.end;
        return h;
    }
    void seek(std::size_t pos) {
        if (pos > data_.size()) fail(ErrorCode::StreamTruncated);
        pos_ = pos;
    }

    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() {
        const std::uint8_t* p = take(2);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::uint32_t u32() {
        const std::uint8_t* p = take(4);
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    std::u16string string() {
        const std::uint16_t count = u16();
        if (count > (limit_ - pos_) / 2) fail(ErrorCode::StreamTruncated);
        std::u16string s(count, u'\0');
        for (char16_t& c : s)
            c = static_cast<char16_t>(u16());
        return s;
    }

private:
    const std::uint8_t* take(std::size_t n) {
        if (pos_ > limit_ || limit_ - pos_ < n) fail(ErrorCode::StreamTruncated);
        const std::uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_;
    std::size_t limit_;
};

} // namespace orvix::shape
