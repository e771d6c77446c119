#include "shape/block_compiler.h"

#include "errors.h"
#include "shape/grammar.h"
#include "shape/numbers.h"
#include "shape/tokens.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace orvix::shape {

namespace {

// Writes little-endian values into the output from a position on, over what it held and
// growing it where needed, so nothing is ever written past its end. The output ends where
// the writing ended.
class Writer {
public:
    Writer(std::vector<std::uint8_t>& out, std::size_t at) : out_(out), pos_(at) {
        if (out_.size() < pos_) out_.resize(pos_);
    }
    ~Writer() { out_.resize(pos_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    std::size_t pos() const { return pos_; }
    void u8(std::uint8_t v) { *room(1) = v; }
    void u16(std::uint16_t v) { put<2>(room(2), v); }
    void u32(std::uint32_t v) { put<4>(room(4), v); }
    void patchU32(std::size_t at, std::uint32_t v) { put<4>(out_.data() + at, v); }
    void units(std::u16string_view text) {
        std::uint8_t* p = room(text.size() * 2);
        for (const char16_t c : text) {
            *p++ = static_cast<std::uint8_t>(c & 0xFF);
            *p++ = static_cast<std::uint8_t>(c >> 8);
        }
    }

private:
    template <int Bytes> static void put(std::uint8_t* p, std::uint32_t v) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &v, Bytes); // one store
        } else {
            for (int i = 0; i < Bytes; ++i)
                p[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    std::uint8_t* room(std::size_t n) {
        if (out_.size() - pos_ < n) out_.resize(std::max(out_.size() * 2, pos_ + n + 4096));
        std::uint8_t* p = out_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::vector<std::uint8_t>& out_;
    std::size_t pos_;
};

// One open block: where its grammar stands and where its length goes.
struct OpenBlock {
    std::span<const std::uint16_t> grammar;
    std::size_t next = 0;       // next grammar item
    std::uint16_t listKind = 0; // non-zero once inside the block's list
    std::size_t lengthAt = 0;
};

bool isClose(std::u16string_view w) {
    return w.size() == 1 && w[0] == u')';
}
bool isOpen(std::u16string_view w) {
    return w.size() == 1 && w[0] == u'(';
}

class Compiler {
public:
    Compiler(WordReader& words, Writer& out) : words_(words), out_(out) {}

    void run(std::u16string_view name) {
        open(name);
        while (!stack_.empty()) {
            const std::u16string_view word = words_.next();
            if (isClose(word)) {
                close();
                continue;
            }
            OpenBlock& block = stack_.back();
            if (block.listKind == 0) {
                const std::uint16_t code = nextItem(block);
                if (code != item::list) {
                    item(code, word);
                    continue;
                }
                block.listKind = listKind(block);
                if (item::isScalar(block.listKind)) {
                    scalarList(block.listKind, word);
                    continue;
                }
            }
            item(block.listKind, word);
        }
    }

private:
    // The next grammar item that stands for something in the text.
    static std::uint16_t nextItem(OpenBlock& block) {
        const auto& g = block.grammar;
        while (block.next < g.size() && (g[block.next] == item::optional || g[block.next] > 4000))
            ++block.next;
        if (block.next == g.size())
            fail(g.empty() ? ErrorCode::ContentsWithoutGrammar : ErrorCode::TooManyItems);
        return g[block.next++];
    }

    // A list of numbers or strings runs to the block's ")": the longest runs of a shape
    // (indices, flags) go through here without returning to the block loop.
    void scalarList(std::uint16_t kind, std::u16string_view word) {
        do {
            item(kind, word);
            word = words_.next();
        } while (!isClose(word));
        close();
    }

    // After a list marker: the kind that every remaining item of the block has.
    static std::uint16_t listKind(OpenBlock& block) {
        const auto& g = block.grammar;
        while (block.next < g.size() && item::isMarker(g[block.next]))
            ++block.next;
        if (block.next == g.size()) fail(ErrorCode::UnknownGrammarItem);
        return g[block.next];
    }

    void item(std::uint16_t code, std::u16string_view word) {
        switch (code) {
        case item::hex:
            out_.u32(parseHex(word));
            break;
        case item::integer:
            out_.u32(static_cast<std::uint32_t>(parseInt(word)));
            break;
        case item::real:
            out_.u32(std::bit_cast<std::uint32_t>(parseFloat(word)));
            break;
        case item::string:
            if (word.size() > 0xFFFF) fail(ErrorCode::StringTooLong);
            out_.u16(static_cast<std::uint16_t>(word.size()));
            out_.units(word);
            break;
        default:
            if (item::isMarker(code) && code <= 4000) fail(ErrorCode::UnknownGrammarItem);
            open(word); // any block: the text names it
            break;
        }
    }

    void open(std::u16string_view name) {
        const char16_t first = name[0] | 0x20;
        if (first < u'a' || first > u'z') fail(ErrorCode::BadBlockName);
        // Runs of the same block (point, vertex...) are common: try the last name first.
        if (name != lastName_) {
            lastName_ = name;
            lastId_ = lookupToken(name.data(), name.size());
            lastGrammar_ = grammarOf(lastId_);
        }
        const std::uint16_t id = lastId_;
        out_.u16(id);
        out_.u16(0); // flags
        const std::size_t lengthAt = out_.pos();
        out_.u32(0);
        std::u16string_view word = words_.next();
        if (isOpen(word)) {
            out_.u8(0);
        } else {
            if (word.size() > 0xFF) fail(ErrorCode::LabelTooLong);
            out_.u8(static_cast<std::uint8_t>(word.size()));
            out_.units(word);
            if (!isOpen(words_.next())) fail(ErrorCode::MissingOpenParenthesis);
        }
        stack_.push_back({lastGrammar_, 0, 0, lengthAt});
    }

    void close() {
        const std::size_t lengthAt = stack_.back().lengthAt;
        out_.patchU32(lengthAt, static_cast<std::uint32_t>(out_.pos() - lengthAt - 4));
        stack_.pop_back();
    }

    WordReader& words_;
    Writer& out_;
    std::vector<OpenBlock> stack_;
    std::u16string_view lastName_;
    std::uint16_t lastId_ = 0;
    std::span<const std::uint16_t> lastGrammar_;
};

} // namespace

void compileBlock(WordReader& words, std::u16string_view name, std::vector<std::uint8_t>& out,
                  std::size_t at) {
    Writer writer(out, at);
    Compiler(words, writer).run(name);
}

Utf16Text::Utf16Text(std::span<const std::uint8_t> bytes)
    : units_(std::make_unique_for_overwrite<char16_t[]>(bytes.size() / 2)),
      size_(bytes.size() / 2) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(units_.get(), bytes.data(), size_ * 2);
    } else {
        for (std::size_t i = 0; i < size_; ++i)
            units_[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
}

} // namespace orvix::shape
