#include "compression/streams.h"

#include "compression/capacity.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <new>
#include <zlib.h>

namespace orvix::compression {

namespace {

// Steps of the output: the first is small, each next one twice the last up to a bound, so
// a stream that stops early costs little and the unused tail of the last step stays small.
constexpr std::size_t kFirstStep = std::size_t{64} << 10;
constexpr std::size_t kLargestStep = std::size_t{4} << 20;

// The inflate state, ended with its scope.
class Inflater {
public:
    explicit Inflater(std::span<const std::uint8_t> source) {
        stream_.next_in = const_cast<Bytef*>(source.data());
        stream_.avail_in = static_cast<uInt>(source.size());
        code_ = inflateInit(&stream_);
    }
    ~Inflater() {
        if (code_ == Z_OK) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    int initCode() const { return code_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    int code_;
};

} // namespace

Result compressBuffer(std::span<const std::uint8_t> source) {
    const std::int64_t k = compressCapacity(static_cast<std::int64_t>(source.size()));
    if (k < 0) return {Z_MEM_ERROR, {}};
    try {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(k));
        uLongf length = static_cast<uLongf>(k);
        const int rc =
            compress(out.data(), &length, source.data(), static_cast<uLong>(source.size()));
        if (rc != Z_OK) return {rc, {}};
        out.resize(length);
        return {Z_OK, std::move(out)};
    } catch (const std::bad_alloc&) {
        return {Z_MEM_ERROR, {}};
    }
}

Result expandBuffer(std::span<const std::uint8_t> source, std::int64_t room) {
    if (room < 0) return {Z_BUF_ERROR, {}};
    // Deflate cannot make more than this of the input, whatever the caller expects.
    room = std::min(room, maxExpandedSize(static_cast<std::int64_t>(source.size())));
    try {
        Inflater inflater(source);
        if (inflater.initCode() != Z_OK) return {inflater.initCode(), {}};
        z_stream& s = inflater.stream();

        // The output in steps that are never moved while zlib writes into them.
        std::list<std::vector<std::uint8_t>> steps;
        std::size_t step = kFirstStep;
        std::uint8_t spare = 0; // where zlib may point when the room is used up
        s.next_out = &spare;
        int rc;
        do {
            const auto produced = static_cast<std::int64_t>(s.total_out);
            if (s.avail_out == 0 && produced < room) {
                const auto size = static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(step), room - produced));
                steps.emplace_back(size);
                s.next_out = steps.back().data();
                s.avail_out = static_cast<uInt>(size);
                step = std::min(step * 2, kLargestStep);
            }
            rc = inflate(&s, Z_NO_FLUSH);
        } while (rc == Z_OK);

        const auto produced = static_cast<std::int64_t>(s.total_out);
        // The codes of zlib's one-shot `uncompress`.
        if (rc == Z_NEED_DICT) return {Z_DATA_ERROR, {}};
        if (rc == Z_BUF_ERROR) return {produced < room ? Z_DATA_ERROR : Z_BUF_ERROR, {}};
        if (rc != Z_STREAM_END) return {rc, {}};

        // Only the bytes produced are kept; each step goes as soon as it is copied.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(produced));
        std::size_t at = 0;
        while (!steps.empty() && at < out.size()) {
            const std::size_t n = std::min(steps.front().size(), out.size() - at);
            std::memcpy(out.data() + at, steps.front().data(), n);
            at += n;
            steps.pop_front();
        }
        return {Z_OK, std::move(out)};
    } catch (const std::bad_alloc&) {
        return {Z_MEM_ERROR, {}};
    }
}

} // namespace orvix::compression
